// The scripts as the program carries them, with their pieces expanded: each
// line is the line of engine/scripts/ that perl names for it, so an error
// that reaches the user points at the file and line to read.
#include "common/scratchfolder.h"

#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/threadsmodule.h"
#include "perlplace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using testSupport::readFile;
using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace {

// The lines of a text, without their line ends; no empty last line for a
// text that ends in one.
std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

std::vector<std::string> sourceLines(const std::string& fileName)
{
    return textLines(readFile(std::string(TAVELIN_SOURCE_DIR) + "/engine/scripts/" + fileName));
}

// Perl's line directive '# line N "F"': the next line is line N of file F.
struct LineDirective {
    std::size_t line = 0;
    std::string file;
};
std::optional<LineDirective> lineDirective(std::string_view text)
{
    constexpr std::string_view kStart = "# line ";
    if (!text.starts_with(kStart) || !text.ends_with('"'))
        return std::nullopt;
    text.remove_prefix(kStart.size());
    LineDirective directive;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        directive.line = directive.line * 10 + static_cast<std::size_t>(text[i] - '0');
    if (i == 0 || text.substr(i, 2) != " \"" || text.size() < i + 3)
        return std::nullopt;
    directive.file = std::string(text.substr(i + 2, text.size() - i - 3));
    if (directive.file.empty() || directive.file.find('"') != std::string::npos)
        return std::nullopt;
    return directive;
}

// A line that looks like an include of any form: '#', 'include' and a
// quote or angle bracket, with or without blanks or tabs between.
bool includeLike(std::string_view text)
{
    const auto skipBlanks = [&] {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
    };
    skipBlanks();
    if (!text.starts_with('#'))
        return false;
    text.remove_prefix(1);
    skipBlanks();
    if (!text.starts_with("include"))
        return false;
    text.remove_prefix(7);
    skipBlanks();
    return text.starts_with('"') || text.starts_with('<');
}

// Exactly '#include "NAME.pli"', NAME of letters, digits, '_' and '-'.
bool includeLine(std::string_view text)
{
    constexpr std::string_view kStart = "#include \"";
    constexpr std::string_view kEnd = ".pli\"";
    if (!text.starts_with(kStart) || !text.ends_with(kEnd) || text.size() <= kStart.size() + kEnd.size())
        return false;
    for (char c : text.substr(kStart.size(), text.size() - kStart.size() - kEnd.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    return true;
}

// Walks each carried script line by line, following perl's line
// directives, and finds every line equal to the line of the source file
// that perl would name; every line of the template but its include lines
// is carried.
TEST(EmbeddedScripts, EveryLineIsTheLineOfTheSourceFilePerlNamesForIt)
{
    ASSERT_FALSE(engine::embeddedScripts().empty());
    for (const engine::EmbeddedScript& script : engine::embeddedScripts()) {
        const std::string templateName = std::string(script.name) + ".pl";
        SCOPED_TRACE(templateName);
        const std::vector<std::string> own = sourceLines(templateName);
        ASSERT_FALSE(own.empty());
        std::vector<bool> carried(own.size(), false);

        // The first line that perl would misname ends the walk of a script.
        bool walked = true;
        std::string file = templateName;
        std::size_t line = 1;
        std::vector<std::string> lines = own;
        for (const std::string& text : textLines(script.text)) {
            if (const std::optional<LineDirective> directive = lineDirective(text)) {
                file = directive->file;
                line = directive->line;
                lines = sourceLines(file);
                continue;
            }
            if (includeLike(text)) {
                ADD_FAILURE() << "an include is left: " << text;
                walked = false;
                break;
            }
            if (line < 1 || line > lines.size() || text != lines[line - 1]) {
                ADD_FAILURE() << "perl would name " << file << " line " << line << " for: " << text
                              << "\nwhich there is: " << (line >= 1 && line <= lines.size() ? lines[line - 1] : "-");
                walked = false;
                break;
            }
            if (file == templateName)
                carried[line - 1] = true;
            ++line;
        }
        if (!walked)
            continue;
        for (std::size_t i = 0; i < own.size(); ++i) {
            if (!carried[i] && !includeLine(own[i])) {
                ADD_FAILURE() << "line " << i + 1 << " is not carried: " << own[i];
                break;
            }
        }
    }
}

// A pattern or filter perl cannot compile is reported from inside a piece
// or from the script's own text. Perl's message names a line of
// engine/scripts/ that compiles a regular expression.
TEST(EmbeddedScripts, PerlsErrorNamesTheFileAndLineThatRaisedIt)
{
    ScratchFolder scratch("embedded");
    const std::string corpus = scratch.write("corpus.txt", "the cat saw the dog\n").string();
    const std::string output = (scratch / "out.txt").string();
    const std::string script = (scratch / "search_file.pl").string();
    const struct {
        const char* name;
        std::vector<std::string> arguments; // after the corpus and output files
        const char* file;                   // the file perl names
    } cases[] = {
        {"search_file", {" ( ", "3", "-1", "utf8"}, "itempattern.pli"},
        {"search_file_regexcontext", {" the ", "1", "0", "(", "3", "-1", "utf8"}, "contextfilters.pli"},
        {"search_file_regexcontext", {" ( ", "0", "0", "3", "3", "-1", "utf8"}, "search_file_regexcontext.pl"},
        {"sample_search_file", {" ( ", "3", "1"}, "itempattern.pli"},
    };
    for (const auto& c : cases) {
        std::string trace = c.name;
        for (const std::string& argument : c.arguments)
            trace += " '" + argument + "'";
        SCOPED_TRACE(trace);
        writeFile(script, threadsModule::scriptFileText(engine::scriptTemplate(c.name)));
        std::vector<std::string> arguments = {corpus, output};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = runPerl(PerlCommand{script, arguments});
        ASSERT_EQ(result.exitStatus, kScriptRegexErrorStatus) << result.err;

        const std::optional<testSupport::PerlPlace> where = testSupport::perlPlace(result.err);
        ASSERT_TRUE(where) << result.err;
        EXPECT_EQ(where->file, std::string(c.file)) << result.err;
        const std::vector<std::string> lines = sourceLines(where->file);
        const std::size_t line = where->line;
        ASSERT_GE(line, 1u);
        ASSERT_LE(line, lines.size()) << result.err;
        EXPECT_NE(lines[line - 1].find("qr/"), std::string::npos)
            << "perl names " << where->file << " line " << line << ": " << lines[line - 1];
    }
}

} // namespace
