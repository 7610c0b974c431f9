// The patterns the help pages teach, run as a search runs them: converted
// as the Search command converts the search text, rewritten for tags when
// Auto parse is on, and matched by the real search script on a small
// untagged and a small tagged text. Each must find what the help says, and
// every pattern of the help's table of useful patterns is one of them.
#include "common/scratchfolder.h"

#include "common/fakehost.h"
#include "core/regexmodule.h"
#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/threadsmodule.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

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
        {"make [^ ]+\\^[^ ]+ [^ ]+\\^[^ ]+", HelpText::tagged, true, {"make^VVB a^AT0 cake^NN1"}},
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
        RecordingHost host;
        const class_wnd_main_prefs prefs = defaultPrefs();
        std::string pattern =
            regexModule::convertCharacters(example.pattern, prefs.str_ef_w, encodingFromCode(prefs.str_pm_encoding));
        if (example.autoParse)
            pattern = threadsModule::autoParseSearchPattern(pattern, prefs, host);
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
