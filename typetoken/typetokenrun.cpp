#include "typetoken/typetokenrun.h"

#include "core/database.h"
#include "core/lookahead.h"
#include "core/textvalue.h"
#include "core/whitespace.h"
#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/randomsample.h"
#include "engine/runerrors.h"
#include "engine/threadsmodule.h"
#include "engine/headers.h"
#include "typetoken/typetokenhost.h"
#include "typetoken/typetokenoutput.h"
#include "typetoken/typetokensql.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Neither the header lookup nor perl may open a pipe or a device among the
// corpus files: opening a pipe waits for a writer that never comes.
void requireRegularFile(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        throw FileFailure(std::string("cannot open the file: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        throw FileFailure("it is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        throw FileFailure("it is not a regular file");
}

std::string firstLine(std::string_view text)
{
    text = text.substr(0, text.find('\n'));
    return whiteSpace::trimmed(text);
}

// The figures of one file from its script run, or the reason it has none.
TypeTokenFigures figuresOf(const ProcessResult& result, std::chrono::milliseconds timeout)
{
    if (!result.started)
        throw FileFailure("perl could not be started: " + result.error);
    if (result.timedOut)
        throw FileFailure("the script was stopped after " + std::to_string(timeout.count() / 1000) + " seconds");
    const std::string regexError = scriptRegexError(result);
    if (!regexError.empty())
        throw FileFailure("the filter is no valid regular expression: " + regexError);
    if (result.exitStatus != 0)
        throw FileFailure("the script failed: " + firstLine(result.err));
    std::string why;
    std::optional<TypeTokenFigures> figures = parseTypeTokenLine(result.out, &why);
    if (!figures)
        throw FileFailure(why);
    return *figures;
}

} // namespace

namespace typetoken {

std::string filterForScript(const std::string& regex_filter_s)
{
    std::string filter;
    filter.reserve(regex_filter_s.size());
    for (std::size_t i = 0; i < regex_filter_s.size(); ++i) {
        filter += regex_filter_s[i];
        if (regex_filter_s[i] == '\\' && i + 1 < regex_filter_s.size() && regex_filter_s[i + 1] == '\\')
            ++i;
    }
    return filter;
}

std::string perFileError(const std::string& name, const std::string& folder, const std::string& why)
{
    return "Error searching file:\r" + name + "\r(Folder: " + folder + ") (ERR109) " + why + "\r";
}

} // namespace typetoken

void runTypeToken(const TypeTokenInput& input, TypeTokenHost& host, const TypeTokenOptions& options)
{
    bool progressOpen = false;
    try {
        host.createResultsWindow();

        const MainState state = host.mainState();
        // The tokens come from the corpus files, in their encoding.
        const std::vector<std::string> tokens =
            headerRules::tokens(toUtf8(state.header_str, encodingFromCode(host.prefs().str_pm_encoding)));
        const std::vector<std::string> columns = typetokenSql::headerColumns(tokens);
        const headerRules::ValueLookup lookup(tokens);

        // Without a database nothing is counted; the window still opens and
        // its empty list tells the user so.
        std::shared_ptr<Database> db = Database::open("");
        if (db) {
            requireHeaderColumnsFit(columns.size(), 5, db->columnLimit());
            db->exec(typetokenSql::createTable(columns));
            db->exec("delete from table1");

            std::vector<std::string> files = threadsModule::getFileNames(threadsModule::createGetFiles(), state.st_path, host.cancelFlag());
            class_wnd_main_prefs prefs = host.prefs();
            if (prefs.bool_cb_randomsample)
                randomSample::shuffle(files);
            const int last = static_cast<int>(files.size()) - 1;
            host.openProgress(last, threadsModule::progressOfCaption(prefs, last));
            progressOpen = true;

            const bool filtered = !input.regex_filter_s.empty();
            const std::string script = threadsModule::createSearchFile(
                engine::scriptTemplate(filtered ? "typetoken_regexfilter" : "typetoken"));

            Statement insert(*db, typetokenSql::insertRow(columns));
            if (!insert.ok())
                throw RunFailure("The type/token table cannot be filled: " + insert.error());

            const std::size_t usable = prefs.bool_cb_randomsample
                                           ? randomSample::filesToTake(prefs.str_ef_randomsample, files.size())
                                           : files.size();
            std::vector<std::string> tail = {input.words_to_process_s};
            if (filtered)
                tail.push_back(typetoken::filterForScript(input.regex_filter_s));
            {
                // Ends before the progress window closes: after a Cancel no
                // perl is left.
                LookAhead::Options ahead;
                ahead.files = usable;
                ahead.limit = options.filesAtOnce;
                ahead.timeout = options.perFileTimeout;
                ahead.cancel = host.cancelFlag();
                LookAhead counts(std::move(ahead),
                                 [&files, &state, &script, &options, tail = std::move(tail)](
                                     std::size_t p, const std::string&) -> std::optional<std::vector<std::string>> {
                                     const std::string path = state.st_path + files[p];
                                     // What is no regular file fails before its
                                     // count is looked at; perl never opens it.
                                     if (!threadsModule::isRegularFile(path))
                                         return std::nullopt;
                                     PerlCommand command{script, {path}};
                                     command.arguments.insert(command.arguments.end(), tail.begin(), tail.end());
                                     std::vector<std::string> argv = command.argv();
                                     argv[0] = options.perl;
                                     return argv;
                                 });

                for (std::size_t i = 0; i < usable; ++i) {
                    if (host.cancelled())
                        break;
                    prefs = host.prefs();
                    host.updateProgress(static_cast<int>(i));

                    const std::string& name = files[i];
                    try {
                        const std::string path = state.st_path + name;
                        requireRegularFile(path);
                        const std::vector<std::string> values =
                            lookup.valuesOfFile(path, encodingFromCode(prefs.str_pm_encoding));

                        const LookAhead::Outcome& outcome = counts.take(i);
                        // Cancelled while perl counted this file: the run
                        // ends as a Cancel between files does, this file
                        // left out.
                        if (outcome.result.cancelled)
                            break;
                        if (!outcome.ran)
                            throw FileFailure("it is not a regular file");
                        const TypeTokenFigures figures = figuresOf(outcome.result, options.perFileTimeout);

                        insert.reset();
                        insert.bindText(1, nameToUtf8(name, encodingFromCode(prefs.str_pm_encoding)));
                        insert.bindText(2, figures.type_token);
                        insert.bindText(3, figures.unique_words);
                        insert.bindText(4, figures.total_words);
                        for (std::size_t k = 0; k < values.size(); ++k)
                            insert.bindText(static_cast<int>(k) + 5, values[k]);
                        if (!insert.execute())
                            throw FileFailure("the row cannot be stored: " + insert.error());
                    } catch (const FileFailure& e) {
                        const Encoding corpus = encodingFromCode(prefs.str_pm_encoding);
                        host.put(typetoken::perFileError(nameToUtf8(name, corpus), nameToUtf8(state.searchFolder, corpus),
                                                         nameToUtf8(e.what(), corpus)));
                    }
                }
            }
            host.closeProgress();
            progressOpen = false;
        }

        host.showResults(db, typetokenSql::finalQuery(columns));
    } catch (const StopFailure& e) {
        host.output(e.what());
        host.messageBox(e.what());
        if (progressOpen)
            host.closeProgress();
        host.discardResultsWindow();
    } catch (const std::exception&) {
        host.messageBox(std::string(runTexts::kSearchFailure));
        if (progressOpen)
            host.closeProgress();
        host.discardResultsWindow();
    }
}
