/*
 * Tests how snippet text splits into label and pattern rows, then checks the snippet resource that
 * ships with the program. The first test fixes the splitting rules on small texts. The second
 * parses the resource and compiles every pattern in the form a search passes it on. The third runs
 * chosen patterns through perl against one item string they must match and one they must not, so
 * it needs perl on the PATH.
 */
#include "settings/snippets.h"

#include "core/process.h"
#include "core/regex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using Rows = std::vector<Snippet>;

// The cases fix the rules: each line ended by LF gives a row, so a final LF adds an empty row. The
// first TAB splits label from pattern, and anything after a second TAB is dropped. CR is an
// ordinary byte, and nothing is trimmed or unescaped.
TEST(SnippetsText, EveryLineGivesOneRow)
{
    const struct {
        const char* name;
        std::string text;
        Rows rows;
    } cases[] = {
        {"empty text", "", {}},
        {"two lines ended by LF", "A\tx+\nB\ty*\n", {{"A", "x+"}, {"B", "y*"}, {"", ""}}},
        {"no final LF", "A\tx+\nB\ty*", {{"A", "x+"}, {"B", "y*"}}},
        {"line without TAB", "just a label\nA\tx", {{"just a label", ""}, {"A", "x"}}},
        {"third field ignored", "L\tp\tq", {{"L", "p"}}},
        {"empty line in between", "A\ta\n\nB\tb", {{"A", "a"}, {"", ""}, {"B", "b"}}},
        {"empty label", "\tp", {{"", "p"}}},
        {"CR LF keeps the CR on the last field", "A\tx+\r\nB\r\n", {{"A", "x+\r"}, {"B\r", ""}, {"", ""}}},
        {"CR alone is one line", "A\tx\rB\ty\r", {{"A", "x\rB"}}},
        {"nothing trimmed or unescaped", " A \t \\t\\n ", {{" A ", " \\t\\n "}}},
    };
    // The case name is streamed after the check so a failure says which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(parseSnippets(c.text), c.rows) << c.name;
}

// The snippets supplied with the program are what the user gets: each must
// be a usable row that the search scripts can compile.
TEST(SuppliedSnippets, EveryRowHasALabelAndAPatternThatCompiles)
{
    // Binary mode keeps any CR bytes from the file, so the CR checks below see the file as it is.
    std::ifstream in(TAVELIN_SOURCE_DIR "/resources/regex_snippets.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Rows rows = parseSnippets(text);
    // A floor of 20 rows catches a wrong or cut-off file that still parses into a few good rows.
    ASSERT_GE(rows.size(), 20u);
    for (const Snippet& row : rows) {
        EXPECT_FALSE(row.label.empty());
        ASSERT_FALSE(row.pattern.empty()) << row.label;
        // A CR here would mean CR LF line ends, which the parser keeps on the last field (see the
        // CR LF case above).
        EXPECT_EQ(row.label.find('\r'), std::string::npos) << row.label;
        EXPECT_EQ(row.pattern.find('\r'), std::string::npos) << row.label;

        // As a search hands it to the scripts: "\w" is the word class, the
        // pattern stands between blanks inside one group.
        std::string pattern = row.pattern;
        // The search resumes at the start of the inserted "[^ ]+", which holds no "\w", so the
        // loop ends; "\w\w" becomes "[^ ]+[^ ]+".
        for (std::size_t at = pattern.find("\\w"); at != std::string::npos; at = pattern.find("\\w", at))
            pattern.replace(at, 2, "[^ ]+");
        // compile returns a variant, and holding a Regex means the pattern compiled.
        auto compiled = Regex::compile("( " + pattern + " )");
        EXPECT_TRUE(std::holds_alternative<Regex>(compiled)) << row.label << ": " << row.pattern;
    }
}

// Matched by perl as the search script matches: on bytes, case-sensitive,
// the pattern between blanks inside one group, "\w" made the word class.
bool perlFinds(const std::string& pattern, const std::string& items)
{
    // Pattern and items reach perl through @ARGV, so no shell quoting is involved; the doubled
    // escapes become perl's s/\\w/, which replaces a literal backslash-w. The run is limited to 20
    // seconds.
    const ProcessResult r = runProcess(
        {"perl", "-e", "my ($p, $s) = @ARGV; $p =~ s/\\\\w/[^ ]+/g; print(($s =~ /( $p )/) ? 'yes' : 'no')",
         pattern, items},
        std::chrono::seconds(20));
    EXPECT_TRUE(r.succeeded()) << r.err;
    // Any output other than exactly "yes" counts as no match, including a failed run.
    return r.out == "yes";
}

TEST(SuppliedSnippets, PatternsFindWhatTheirLabelsPromise)
{
    std::ifstream in(TAVELIN_SOURCE_DIR "/resources/regex_snippets.txt", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Rows rows = parseSnippets(text);
    // Returns the pattern of the first row whose label starts with the given text; rfind at
    // position 0 is a prefix test.
    auto patternOf = [&](const std::string& labelStart) {
        for (const Snippet& row : rows) {
            if (row.label.rfind(labelStart, 0) == 0)
                return row.pattern;
        }
        ADD_FAILURE() << "no snippet " << labelStart;
        // "(?!)" never matches, so the misses check still passes while ADD_FAILURE has already
        // failed the test.
        return std::string("(?!)");
    };
    // Items of a corpus text as the search script sees it: single blanks between.
    const struct {
        const char* label;
        const char* finds;
        const char* misses;
    } cases[] = {
        {"Any word", "x word y", "x  y"},
        {"Word ending in -ing", "x singing y", "x song y"},
        {"Capitalised word", "x London y", "x london y"},
        {"Capitalised word starting a sentence", "x end. The y", "x end The y"},
        {"Whole number", "x 1999 y", "x 19a9 y"},
        {"Word with a given tag", "x house^NNS y", "x house^VB y"},
        {"Adjective followed by a noun", "x big^JJ house^NN y", "x big^JJ go^VB y"},
        {"Two words, up to three words apart", "x make a quick decision y", "x make a b c d decision y"},
        {"Doubled word", "x the the y", "x the they y"},
        {"Any word except one", "x them y", "x the y"},
    };
    // Checking a miss as well as a find makes a pattern that matches everything fail.
    for (const auto& c : cases) {
        const std::string pattern = patternOf(c.label);
        EXPECT_TRUE(perlFinds(pattern, c.finds)) << c.label << " in " << c.finds;
        EXPECT_FALSE(perlFinds(pattern, c.misses)) << c.label << " in " << c.misses;
    }
}

} // namespace
