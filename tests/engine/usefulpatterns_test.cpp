// The patterns the help pages teach, run as a search runs them: rewritten
// for tags when Auto parse is on and converted as the Search command does
// both to the search text, and matched by the real search script on a small
// untagged and a small tagged text. Each must find what the help says, and
// every pattern of the help's table of useful patterns is one of them.
// The same for the help's searches with context filters: run by the real
// context-filter search script, and by the plain one where the help sets
// the two apart, in UTF-8 and in Mac OS Roman.
#include "common/scratchfolder.h"

#include "common/fakehost.h"
#include "core/pattern/regexmodule.h"
#include "core/textvalue.h"
#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/threadsmodule.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testSupport::readFile;
using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace {

// The same sentences, once as plain text (punctuation now apart, now stuck
// to a word) and once tagged as word^TAG with every mark an item of its
// own. The matches the help speaks of stand apart from each other and from
// the ends of the text.
const std::string kHelpUntaggedText =
    "Start : if the dogs walk then they sleep . In 1850 she walked slowly and quickly , walking to to the cat, "
    "not the cats or the catalog or the cat .\nThe cat's old house stood there . We make a cake today . "
    "By the end of it and the rest, of it . "
    "He walks home daily , quickly, in 1999 . End\n";
const std::string kHelpTaggedText =
    "Start^NP0 :^PUN if^CJS the^AT0 dogs^NN2 walk^VVB then^AV0 they^PNP sleep^VVB .^PUN In^PRP 1850^CRD "
    "she^PNP walked^VVD slowly^AV0 and^CJC quickly^AV0 ,^PUN walking^VVG to^PRP to^PRP the^AT0 cat^NN1 ,^PUN "
    "not^XX0 the^AT0 cats^NN2 or^CJC the^AT0 catalog^NN1 .^PUN\nThe^AT0 cat^NN1 's^POS old^AJ0 house^NN1 "
    "stood^VVD there^AV0 .^PUN We^PNP make^VVB a^AT0 cake^NN1 today^AV0 .^PUN He^PNP walks^VVZ home^AV0 "
    "daily^AV0 ,^PUN quickly^AV0 ,^PUN in^PRP 1999^CRD .^PUN End^NP0\n";

enum class HelpText { untagged, tagged };

struct HelpExample {
    std::string pattern; // as the help writes it and the user types it
    HelpText text;
    bool autoParse;
    std::vector<std::string> finds; // the matched items, in text order
};

const std::vector<std::string> kWalkUntagged = {"walk", "walked", "walking", "walks"};
const std::vector<std::string> kWalkTagged = {"walk^VVB", "walked^VVD", "walking^VVG", "walks^VVZ"};
const std::vector<std::string> kLyTagged = {"slowly^AV0", "quickly^AV0", "daily^AV0", "quickly^AV0"};
const std::vector<std::string> kYearsTagged = {"1850^CRD", "1999^CRD"};

const std::vector<HelpExample>& helpExamples()
{
    static const std::vector<HelpExample> examples = {
        // How a search matches: whole items, the tag part of the item.
        {"walk", HelpText::untagged, false, {"walk"}},
        {"walk", HelpText::tagged, false, {}},
        {"walk", HelpText::tagged, true, {"walk^VVB"}},
        {"cat", HelpText::untagged, false, {"cat"}},
        {"cat\\b[^ ]*", HelpText::untagged, false, {"cat,", "cat", "cat's"}},
        {"cat\\b[^ ]*", HelpText::tagged, false, {"cat^NN1", "cat^NN1"}},
        {"[a-z]+ly[[:punct:]]*", HelpText::untagged, false, {"slowly", "quickly", "daily", "quickly,"}},
        {"[^ ]*walk[^ ]*", HelpText::untagged, false, kWalkUntagged},
        {"[^ ]+ing\\^[^ ]+", HelpText::tagged, false, {"walking^VVG"}},
        {"\\^VVG", HelpText::tagged, true, {"walking^VVG"}},
        {"[^ ]+ing", HelpText::tagged, true, {"walking^VVG"}},
        // Tagged corpora.
        {"house\\^NN1", HelpText::tagged, false, {"house^NN1"}},
        {"[^ ]+\\^VVG", HelpText::tagged, false, {"walking^VVG"}},
        {"the \\w of", HelpText::untagged, false, {"the end of", "the rest, of"}},
        {"[^ ]+\\^AJ0 [^ ]+\\^NN[12]", HelpText::tagged, false, {"old^AJ0 house^NN1"}},
        {"make\\^[^ ]+ [^ ]+ \\w", HelpText::tagged, false, {"make^VVB a^AT0 cake^NN1"}},
        // Useful patterns: untagged, tagged (Auto parse off or on), typed
        // with Auto parse on.
        {"walk(s|ed|ing)?", HelpText::untagged, false, kWalkUntagged},
        {"walk(s|ed|ing)?\\^[^ ]+", HelpText::tagged, false, kWalkTagged},
        {"walk(s|ed|ing)?\\^[^ ]+", HelpText::tagged, true, kWalkTagged},
        {"walk(s|ed|ing)?", HelpText::tagged, true, kWalkTagged},
        {"[a-z]+ly", HelpText::untagged, false, {"slowly", "quickly", "daily"}},
        {"[a-z]+ly\\^[^ ]+", HelpText::tagged, false, kLyTagged},
        {"[a-z]+ly\\^[^ ]+", HelpText::tagged, true, kLyTagged},
        {"[a-z]+ly", HelpText::tagged, true, kLyTagged},
        {"if( [^ ]+){0,3} then", HelpText::untagged, false, {"if the dogs walk then"}},
        {"if\\^[^ ]+( [^ ]+){0,3} then\\^[^ ]+", HelpText::tagged, false,
         {"if^CJS the^AT0 dogs^NN2 walk^VVB then^AV0"}},
        {"if( [^ ]+){0,3} then", HelpText::tagged, true, {"if^CJS the^AT0 dogs^NN2 walk^VVB then^AV0"}},
        {"1[5-9][0-9]{2}", HelpText::untagged, false, {"1850", "1999"}},
        {"1[5-9][0-9]{2}\\^[^ ]+", HelpText::tagged, false, kYearsTagged},
        {"1[5-9][0-9]{2}\\^[^ ]+", HelpText::tagged, true, kYearsTagged},
        {"1[5-9][0-9]{2}", HelpText::tagged, true, kYearsTagged},
        {"(?<w>[a-z]+) \\k<w>", HelpText::untagged, false, {"to to"}},
        {"(?<w>[a-z]+)\\^[^ ]+ \\k<w>\\^[^ ]+", HelpText::tagged, false, {"to^PRP to^PRP"}},
        {"(?<w>[a-z]+)\\^[^ ]+ \\k<w>\\^[^ ]+", HelpText::tagged, true, {"to^PRP to^PRP"}},
        {"(?<w>[a-z]+) \\k<w>", HelpText::tagged, true, {"to^PRP to^PRP"}},
    };
    return examples;
}

std::string helpPageText(const std::string& page)
{
    return readFile(std::string(TAVELIN_SOURCE_DIR) + "/resources/help/corpus/" + page);
}

std::string unescapeHtml(std::string text)
{
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                                            {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += std::strlen(character))
            text.replace(at, std::strlen(entity), character);
    return text;
}

// The text of every <code> element of an HTML text that stands on one line.
std::vector<std::string> codeTexts(const std::string& html)
{
    const std::string open = "<code>";
    const std::string close = "</code>";
    std::vector<std::string> found;
    for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
        const std::size_t from = at + open.size();
        const std::size_t to = html.find(close, from);
        if (to == std::string::npos)
            break;
        if (html.find('\n', from) >= to)
            found.push_back(unescapeHtml(html.substr(from, to - from)));
    }
    return found;
}

class HelpExamples : public ::testing::Test {
protected:
    ScratchFolder m_scratch{"helpexamples"};

    // The matched items of the search, as the results list shows them:
    // the match column without the blanks around it.
    std::vector<std::string> search(const HelpExample& example)
    {
        const class_wnd_main_prefs prefs = defaultPrefs();
        const std::string typed =
            example.autoParse ? threadsModule::autoParseSearchPattern(example.pattern, prefs) : example.pattern;
        const std::string pattern =
            regexModule::convertCharacters(typed, prefs.str_ef_w, encodingFromCode(prefs.str_pm_encoding));
        const std::string script = (m_scratch / "search_file.pl").string();
        writeFile(script, threadsModule::scriptFileText(engine::scriptTemplate("search_file")));
        const std::string corpus = (m_scratch / "corpus.txt").string();
        const std::string output = (m_scratch / "out.txt").string();
        writeFile(corpus, example.text == HelpText::tagged ? kHelpTaggedText : kHelpUntaggedText);
        const ProcessResult result = runPerl(PerlCommand{script, {corpus, output, paddedPattern(pattern), "3", "-1"}});
        EXPECT_EQ(result.exitStatus, 0) << example.pattern << ": " << result.err;
        std::vector<std::string> matches;
        std::istringstream lines(readFile(output));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t first = line.find('\t');
            const std::size_t second = line.find('\t', first + 1);
            std::string match = line.substr(first + 1, second - first - 1);
            while (!match.empty() && match.front() == ' ')
                match.erase(0, 1);
            while (!match.empty() && match.back() == ' ')
                match.pop_back();
            matches.push_back(match);
        }
        return matches;
    }
};

} // namespace

TEST_F(HelpExamples, FindWhatTheHelpSaysInUntaggedAndTaggedText)
{
    const std::vector<std::string> written = [] {
        std::vector<std::string> all = codeTexts(helpPageText("learningregularexpressions/index.html"));
        const std::vector<std::string> more = codeTexts(helpPageText("regexmovies/index.html"));
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }();
    for (const HelpExample& example : helpExamples()) {
        const std::string what = example.pattern
            + (example.text == HelpText::tagged ? " in tagged text" : " in untagged text")
            + (example.autoParse ? ", Auto parse on" : "");
        EXPECT_NE(std::find(written.begin(), written.end(), example.pattern), written.end())
            << example.pattern << " is not in the help";
        EXPECT_EQ(search(example), example.finds) << what;
    }
}

// Every pattern of the table of useful patterns is one that is run above.
TEST_F(HelpExamples, EveryUsefulPatternOfTheHelpIsRun)
{
    const std::string page = helpPageText("learningregularexpressions/index.html");
    const std::size_t start = page.find("<table id=\"useful-patterns\">");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = page.find("</table>", start);
    ASSERT_NE(end, std::string::npos);
    const std::vector<std::string> table = codeTexts(page.substr(start, end - start));
    ASSERT_GE(table.size(), 14u);
    std::set<std::string> run;
    for (const HelpExample& example : helpExamples())
        run.insert(example.pattern);
    for (const std::string& pattern : table)
        EXPECT_EQ(run.count(pattern), 1u) << pattern << " is in the help's table but is not run";
}

namespace {

// Short texts for the help's context filters: one tagged as the Brown
// corpus is (a title noun is City^nn-tl, a possessive dog's^nn$), one
// untagged, with a word in guillemets and one between underscores, as some
// corpora mark italics. Each match the help speaks of has a neighbour it can
// be told by in a context column.
const std::string kFilterTaggedText =
    "The^at-tl City^nn-tl of^in the^at City^nn-tl said^vbd the^at dog's^nn$ bone^nn was^bedz in^in the^at yard^nn "
    ".^.\nHe^pps saw^vbd the^at big^jj dog^nn and^cc the^at dog^nn barked^vbd at^in an^at old^jj man^nn .^.\n";
const std::string kFilterUntaggedText =
    "Vive en la casa grande . Llega a la \u00ABcasa\u00BB tarde .\nthe dog barked at the dog's bone and the big dog "
    ". a dog ran to the dog, then to to bed . the _dog_ slept .\n";

// One row of the results list: pretext, match (without the blanks around
// it), posttext.
struct ResultRow {
    std::string pretext;
    std::string match;
    std::string posttext;
    bool operator==(const ResultRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ResultRow& row)
{
    return out << '[' << row.pretext << "|" << row.match << "|" << row.posttext << ']';
}

struct FilterExample {
    std::string pattern;
    std::optional<std::string> pretextFilter; // nothing: the filter is off; empty: ticked with an empty field
    std::optional<std::string> posttextFilter;
    HelpText text;
    std::vector<ResultRow> finds;
    // What the same search finds with both filters off, where the help
    // sets the two apart.
    std::optional<std::vector<ResultRow>> findsWithoutFilter;
};

// The context length of the runs below: a side whose filter is off keeps
// two items, the first of them empty after a blank.
const char* const kFilterContextLength = "2";

const std::vector<FilterExample>& filterExamples()
{
    static const std::vector<FilterExample> examples = {
        // A pretext filter reaches right up to the match. With it on, the
        // search is found between word boundaries, inside items too;
        // without it, whole items only.
        {"[^ ]+\\^nn", "the\\^at", std::nullopt, HelpText::tagged,
         {{"the^at", "City^nn", "-tl said^vbd"},
          {"the^at", "dog's^nn", "$ bone^nn"},
          {"the^at", "yard^nn", " .^."},
          {"the^at", "dog^nn", " barked^vbd"}},
         std::vector<ResultRow>{{"the^at dog's^nn$", "bone^nn", "was^bedz in^in"},
                                {"in^in the^at", "yard^nn", ".^. He^pps"},
                                {"the^at big^jj", "dog^nn", "and^cc the^at"},
                                {"and^cc the^at", "dog^nn", "barked^vbd at^in"},
                                {"an^at old^jj", "man^nn", ".^."}}},
        {"[^ ]+\\^nn", "\\bthe\\b", std::nullopt, HelpText::tagged, {}, std::nullopt},
        {"[^ ]+\\^nn", "the\\^at( [^ ]+){0,2}", std::nullopt, HelpText::tagged,
         {{"the^at", "City^nn", "-tl said^vbd"},
          {"the^at", "dog's^nn", "$ bone^nn"},
          {"the^at dog's^nn$", "bone^nn", " was^bedz"},
          {"the^at", "yard^nn", " .^."},
          {"the^at big^jj", "dog^nn", " and^cc"},
          {"the^at", "dog^nn", " barked^vbd"}},
         std::nullopt},
        {"[^ ]+\\^nn(?![^ ])", "the\\^at", std::nullopt, HelpText::tagged,
         {{"the^at", "yard^nn", " .^."}, {"the^at", "dog^nn", " barked^vbd"}},
         std::nullopt},
        {"dog's\\^nn\\$", "the\\^at", std::nullopt, HelpText::tagged, {},
         std::vector<ResultRow>{{"said^vbd the^at", "dog's^nn$", "bone^nn was^bedz"}}},
        {"dog", "the", std::nullopt, HelpText::untagged,
         {{"the", "dog", " barked"}, {"the", "dog", "'s bone"}, {"the", "dog", ", then"}},
         std::vector<ResultRow>{{". the", "dog", "barked at"}, {"the big", "dog", ". a"}, {". a", "dog", "ran to"}}},
        // The underscore is a word character: no boundary falls between
        // it and the d of _dog_, whose "the _" this filter would pass.
        {"dog", "the( [^ ]+)?", std::nullopt, HelpText::untagged,
         {{"the", "dog", " barked"}, {"the", "dog", "'s bone"}, {"the big", "dog", " ."}, {"the", "dog", ", then"}},
         std::nullopt},
        // A ticked filter with an empty field passes only an empty side,
        // and no dog stands at the start of the text.
        {"dog", "", std::nullopt, HelpText::untagged, {}, std::nullopt},
        {"casa", "la", std::nullopt, HelpText::untagged, {{"la", "casa", " grande"}},
         std::vector<ResultRow>{{"en la", "casa", "grande ."}}},
        {"casa", "la \u00AB", std::nullopt, HelpText::untagged, {{"la \u00AB", "casa", "\u00BB tarde"}}, std::nullopt},
        // A posttext filter starts right after the match.
        {"[^ ]+\\^jj", std::nullopt, "[^ ]+\\^nn", HelpText::tagged,
         {{"saw^vbd the^at", "big^jj", "dog^nn"}, {"at^in an^at", "old^jj", "man^nn"}},
         std::nullopt},
        {"dog", std::nullopt, "barked", HelpText::untagged, {{". the", "dog", "barked"}}, std::nullopt},
        // The search is group 1 of what the scripts search for, and a
        // filter is group 1 of its test: numbered groups start at 2.
        {"([a-z]+) \\2", "then", std::nullopt, HelpText::untagged, {{"then", "to to", " bed"}},
         std::vector<ResultRow>{{"dog, then", "to to", "bed ."}}},
        {"([a-z]+) \\1", "then", std::nullopt, HelpText::untagged, {}, std::vector<ResultRow>{}},
        {"then", std::nullopt, "([a-z]+) \\2", HelpText::untagged, {{"the dog,", "then", "to to"}}, std::nullopt},
    };
    return examples;
}

// The text in a corpus encoding: UTF-8 as it stands, or each character
// outside ASCII as its one byte in Mac OS Roman.
std::string inEncoding(const std::string& utf8, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return utf8;
    std::string bytes;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        const std::string character = utf8.substr(at, length);
        if (length == 1) {
            bytes += character;
        } else {
            const std::optional<unsigned char> byte = byteInEncoding(character, encoding);
            EXPECT_TRUE(byte.has_value()) << character;
            bytes += static_cast<char>(byte.value_or('?'));
        }
        at += length;
    }
    return bytes;
}

class HelpFilterExamples : public ::testing::Test {
protected:
    ScratchFolder m_scratch{"helpfilters"};

    // The rows of the search as the results list holds them, converted to
    // UTF-8; with both filters off the plain search script runs, as a
    // search without filters does.
    std::vector<ResultRow> search(const FilterExample& example, bool filtered, const std::string& encodingCode,
                                  const std::string& contextLength = kFilterContextLength)
    {
        const Encoding encoding = encodingFromCode(encodingCode);
        const class_wnd_main_prefs prefs = defaultPrefs();
        auto convert = [&](const std::string& text) {
            return regexModule::convertCharacters(text, prefs.str_ef_w, encoding);
        };
        const std::string script = (m_scratch / "search_file.pl").string();
        const std::string corpus = (m_scratch / "corpus.txt").string();
        const std::string output = (m_scratch / "out.txt").string();
        writeFile(corpus, inEncoding(example.text == HelpText::tagged ? kFilterTaggedText : kFilterUntaggedText,
                                     encoding));
        std::vector<std::string> arguments = {corpus, output, paddedPattern(convert(example.pattern))};
        if (filtered) {
            writeFile(script, threadsModule::scriptFileText(engine::scriptTemplate("search_file_regexcontext")));
            arguments.insert(arguments.end(),
                             {example.pretextFilter ? "1" : "0", example.posttextFilter ? "1" : "0",
                              example.pretextFilter ? convert(*example.pretextFilter) : contextLength,
                              example.posttextFilter ? convert(*example.posttextFilter) : contextLength});
        } else {
            writeFile(script, threadsModule::scriptFileText(engine::scriptTemplate("search_file")));
            arguments.push_back(contextLength);
        }
        arguments.insert(arguments.end(), {"-1", scriptEncoding(encodingCode)});
        const ProcessResult result = runPerl(PerlCommand{script, arguments});
        EXPECT_EQ(result.exitStatus, 0) << example.pattern << ": " << result.err;
        std::vector<ResultRow> rows;
        std::istringstream lines(toUtf8(readFile(output), encoding));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t first = line.find('\t');
            const std::size_t second = line.find('\t', first + 1);
            EXPECT_NE(second, std::string::npos) << line;
            std::string match = line.substr(first + 1, second - first - 1);
            while (!match.empty() && match.front() == ' ')
                match.erase(0, 1);
            while (!match.empty() && match.back() == ' ')
                match.pop_back();
            rows.push_back({line.substr(0, first), match, line.substr(second + 1)});
        }
        return rows;
    }
};

// The help page's section on context filters: from its heading to the
// next one.
std::string contextFilterSection()
{
    const std::string page = helpPageText("learningregularexpressions/index.html");
    const std::size_t start = page.find("<h2 id=\"context-filters\">");
    if (start == std::string::npos)
        return {};
    return page.substr(start, page.find("<h2", start + 1) - start);
}

} // namespace

TEST_F(HelpFilterExamples, FindWhatTheHelpSaysWithAndWithoutTheFilter)
{
    const std::vector<std::string> written = codeTexts(helpPageText("learningregularexpressions/index.html"));
    auto isWritten = [&](const std::string& code) {
        return std::find(written.begin(), written.end(), code) != written.end();
    };
    for (const FilterExample& example : filterExamples()) {
        const std::string what = example.pattern
            + (example.pretextFilter ? ", pretext filter " + *example.pretextFilter : "")
            + (example.posttextFilter ? ", posttext filter " + *example.posttextFilter : "")
            + (example.text == HelpText::tagged ? ", tagged text" : ", untagged text");
        EXPECT_TRUE(isWritten(example.pattern)) << example.pattern << " is not in the help";
        // An empty filter is told in words: it has no code to show.
        for (const auto& filter : {example.pretextFilter, example.posttextFilter}) {
            if (filter && !filter->empty()) {
                EXPECT_TRUE(isWritten(*filter)) << *filter << " is not in the help";
            }
        }
        for (const char* encoding : {"utf8", "macroman"}) {
            EXPECT_EQ(search(example, true, encoding), example.finds) << what << " in " << encoding;
            if (example.findsWithoutFilter) {
                EXPECT_EQ(search(example, false, encoding), *example.findsWithoutFilter)
                    << what << ", filters off, in " << encoding;
            }
        }
    }
}

// Every search and filter that the section on context filters writes is
// one that is run above.
TEST_F(HelpFilterExamples, EverySearchAndFilterOfTheSectionIsRun)
{
    const std::string section = contextFilterSection();
    ASSERT_FALSE(section.empty()) << "the help has no section on context filters";
    std::set<std::string> run;
    for (const FilterExample& example : filterExamples()) {
        run.insert(example.pattern);
        for (const auto& filter : {example.pretextFilter, example.posttextFilter})
            if (filter)
                run.insert(*filter);
    }
    const std::vector<std::string> written = codeTexts(section);
    EXPECT_GE(written.size(), 10u);
    for (const std::string& code : written)
        EXPECT_EQ(run.count(code), 1u) << code << " is in the help's section on context filters but is not run";
}

// The section's table of the columns, with Number of words at its default:
// beside a pretext filter the posttext column is a blank and one word fewer,
// beside a posttext filter the pretext column has them all, as both columns
// of a search without a filter have.
TEST_F(HelpFilterExamples, ACountedColumnHoldsWhatTheSectionsTableSays)
{
    const std::string numberOfWords = defaultPrefs().str_ef_contextlength;
    ASSERT_EQ(numberOfWords, "10");
    auto words = [](const std::string& column) {
        std::size_t count = 0;
        std::istringstream items(column);
        for (std::string item; items >> item;)
            ++count;
        return count;
    };
    const FilterExample pretextOnly{"dog", "the", std::nullopt, HelpText::untagged, {}, std::nullopt};
    const FilterExample posttextOnly{"dog", std::nullopt, "barked", HelpText::untagged, {}, std::nullopt};
    for (const char* encoding : {"utf8", "macroman"}) {
        const std::vector<ResultRow> afterPretext = search(pretextOnly, true, encoding, numberOfWords);
        ASSERT_FALSE(afterPretext.empty()) << encoding;
        EXPECT_EQ(afterPretext.front().posttext, " barked at the dog's bone and the big dog") << encoding;
        EXPECT_EQ(words(afterPretext.front().posttext), 9u) << encoding;

        const std::vector<ResultRow> beforePosttext = search(posttextOnly, true, encoding, numberOfWords);
        ASSERT_EQ(beforePosttext.size(), 1u) << encoding;
        EXPECT_EQ(words(beforePosttext.front().pretext), 10u) << beforePosttext.front().pretext << " in " << encoding;

        const std::vector<ResultRow> unfiltered = search(pretextOnly, false, encoding, numberOfWords);
        ASSERT_FALSE(unfiltered.empty()) << encoding;
        EXPECT_EQ(words(unfiltered.front().pretext), 10u) << encoding;
        EXPECT_EQ(words(unfiltered.front().posttext), 10u) << encoding;
    }
}
