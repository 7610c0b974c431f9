#include "concord/concordrun.h"

#include "core/database.h"
#include "core/lookahead.h"
#include "core/process.h"
#include "core/textvalue.h"
#include "engine/headers.h"
#include "engine/perlcommand.h"
#include "engine/randomsample.h"
#include "engine/runerrors.h"
#include "engine/threadsmodule.h"

#include <algorithm>
#include <stdexcept>

namespace concord {

namespace {

// The word-count lines of one file: count TAB word, one per line. A line
// with fewer than two fields gives no row; further fields are ignored. The
// fields point into the text they were parsed from.
struct WordCount {
    std::string_view n;
    std::string_view token;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::vector<WordCount> parseWordCounts(const std::string& text)
{
    std::vector<WordCount> counts;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::size_t first = from;
        std::size_t last = end;
        while (first < last && isBlank(text[first]))
            ++first;
        while (last > first && isBlank(text[last - 1]))
            --last;
        const std::string_view piece(text.data() + first, last - first);
        const std::size_t tab = piece.find('\t');
        if (tab != std::string_view::npos) {
            const std::size_t next = piece.find('\t', tab + 1);
            const std::string_view word = piece.substr(tab + 1, next == std::string_view::npos ? std::string_view::npos
                                                                                               : next - tab - 1);
            counts.push_back({piece.substr(0, tab), word});
        }
        from = end + 1;
    }
    return counts;
}

// The column list of the CREATE statement and of the insert, header columns
// quoted; the insert binds every value.
struct Table {
    std::string create;
    std::string insert;
};

// The header columns beside the concordance table's own: each token less
// its leading ">" signs and trailing colons ("header" when nothing is left).
// A name equal to one of this table's columns or to an earlier header column
// (SQLite ignores ASCII case in names) gets the first free suffix "_2",
// "_3", ..., which also keeps clear of the later header names. Columns that
// only the search's tables have are free here.
std::vector<std::string> concordColumnNames(const std::vector<std::string>& tokens)
{
    auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    std::vector<std::string> names;
    for (const std::string& token : tokens) {
        std::string name = headerRules::columnName(token);
        names.push_back(name.empty() ? "header" : name);
    }
    const std::vector<std::string> own = {"_rowid", "textname", "token", "n"};
    const auto clashes = [&](const std::string& name, std::size_t self, bool withLater) {
        const std::string key = lower(name);
        if (std::find(own.begin(), own.end(), key) != own.end())
            return true;
        for (std::size_t k = 0; k < names.size(); ++k)
            if ((k < self || (withLater && k > self)) && lower(names[k]) == key)
                return true;
        return false;
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!clashes(names[i], i, false))
            continue;
        std::string unique;
        for (int k = 2; unique.empty() || clashes(unique, i, true); ++k)
            unique = names[i] + "_" + std::to_string(k);
        names[i] = unique;
    }
    return names;
}

std::string readRegularFile(const std::string& path)
{
    // A pipe or device would block the run or never end.
    if (!threadsModule::isRegularFile(path))
        throw FileFailure(path + ": not a regular file");
    return headerRules::readCorpusFile(path);
}

Table tableStatements(const std::vector<std::string>& columns)
{
    Table t;
    t.create = "create table table1 (_rowid INTEGER PRIMARY KEY, textname, token, n";
    t.insert = "insert into table1 (textname, token, n";
    std::string params = "?1, ?2, ?3";
    int index = 3;
    for (const std::string& column : columns) {
        t.create += ", " + quoteIdentifier(column) + " VarChar";
        t.insert += ", " + quoteIdentifier(column);
        params += ", ?" + std::to_string(++index);
    }
    t.create += ")";
    t.insert += ") values (" + params + ")";
    return t;
}

} // namespace

std::string fileErrorText(const std::string& name, const std::string& folder)
{
    return runTexts::perFileError(name, folder, "ERR110");
}

void run(ConcordInputs inputs, ConcordHost& host, const std::atomic<bool>& cancel)
{
    std::vector<std::string>& a_fileNames = inputs.a_fileNames;
    auto mydb = std::make_shared<class_db>();
    bool progressOpen = false;
    try {
        const MainState main = host.mainState();
        // The tokens come from the corpus files, in their encoding.
        const std::vector<std::string> headers =
            headerRules::tokens(toUtf8(main.header_str, encodingFromCode(host.prefs().str_pm_encoding)));
        const std::vector<std::string> columns = concordColumnNames(headers);
        const headerRules::ValueLookup lookup(headers);

        mydb->db = Database::open("");
        std::unique_ptr<Statement> insert;
        if (mydb->db) {
            requireHeaderColumnsFit(columns.size(), 4, mydb->db->columnLimit());
            const Table table = tableStatements(columns);
            mydb->db->exec(table.create);
            mydb->db->exec("delete from table1");
            insert = std::make_unique<Statement>(*mydb->db, table.insert);

            const class_wnd_main_prefs prefs = host.prefs();
            const int last = static_cast<int>(a_fileNames.size()) - 1;
            if (prefs.bool_cb_randomsample)
                (inputs.shuffle ? inputs.shuffle : randomSample::shuffle)(a_fileNames);
            host.openProgress(last, threadsModule::progressOfCaption(prefs, last));
            progressOpen = true;

            const std::string script = threadsModule::createSearchFile(inputs.scriptTemplate);
            const std::size_t usable = prefs.bool_cb_randomsample && prefs.str_ef_randomsample != "-1"
                                           ? randomSample::filesToTake(prefs.str_ef_randomsample, a_fileNames.size())
                                           : a_fileNames.size();
            {
                // Ends before the progress window closes: after a Cancel no
                // perl is left.
                LookAhead::Options options;
                options.files = usable;
                options.limit = inputs.filesAtOnce;
                options.timeout = inputs.fileTimeout;
                options.cancel = &cancel;
                options.outputPath = [outputs = threadsModule::createOutputFiles(LookAhead::slotCount(options))](std::size_t slot) {
                    return outputs[slot];
                };
                LookAhead counts(std::move(options),
                                 [&a_fileNames, &script, folder = host.mainState().st_path, perl = inputs.perl](
                                     std::size_t i, const std::string& output) -> std::optional<std::vector<std::string>> {
                                     const std::string path = folder + a_fileNames[i];
                                     // What is no regular file fails before
                                     // its count is looked at.
                                     if (!threadsModule::isRegularFile(path))
                                         return std::nullopt;
                                     threadsModule::emptyOutputFile(output);
                                     std::vector<std::string> argv = PerlCommand{script, {path, output}}.argv();
                                     argv.front() = perl;
                                     return argv;
                                 });

                for (std::size_t i = 0; i < usable; ++i) {
                    const std::string& name = a_fileNames[i];
                    if (cancel)
                        break;
                    const class_wnd_main_prefs filePrefs = host.prefs();
                    host.updateProgress(static_cast<int>(i));
                    try {
                        const std::string st_path = host.mainState().st_path;
                        const Encoding encoding = encodingFromCode(filePrefs.str_pm_encoding);
                        const std::string path = st_path + name;
                        const std::vector<std::string> values = lookup.valuesOfFile(path, encoding);

                        const LookAhead::Outcome& outcome = counts.take(i);
                        const ProcessResult& r = outcome.result;
                        // Cancelled while perl counted this file: the run
                        // ends as a Cancel between files does, this file
                        // left out.
                        if (r.cancelled)
                            break;
                        if (!outcome.ran)
                            throw FileFailure(path + ": not a regular file");
                        if (const std::string why = scriptWriteError(r); !why.empty())
                            throw StopFailure("The word counts stopped: " + why
                                              + " (writing the counts file). The results are incomplete and are not shown.");
                        if (!r.succeeded())
                            throw FileFailure(r.started ? r.err : r.error);

                        // The counts come in the corpus encoding, like the file.
                        const std::string counted = toUtf8(readRegularFile(outcome.outputPath), encoding);
                        const std::string textname = nameToUtf8(name, encoding);

                        // Bound in place: the name and values stay for the
                        // whole file, the counts for the row (a row is the
                        // one cost that grows with the corpus).
                        mydb->db->exec("begin");
                        insert->reset();
                        insert->bindTextInPlace(1, textname);
                        for (std::size_t k = 0; k < values.size(); ++k)
                            insert->bindTextInPlace(static_cast<int>(k) + 4, values[k]);
                        for (const WordCount& wc : parseWordCounts(counted)) {
                            insert->bindTextInPlace(2, wc.token);
                            insert->bindTextInPlace(3, wc.n);
                            insert->execute(); // a row that does not insert is skipped
                            insert->rewind();
                        }
                        insert->reset();
                        mydb->db->exec("commit");
                    } catch (const StopFailure&) {
                        throw;
                    } catch (const std::exception& failure) {
                        mydb->db->exec("commit"); // keeps what loaded; fails harmlessly outside a transaction
                        const Encoding corpus = encodingFromCode(host.prefs().str_pm_encoding);
                        std::string text =
                            fileErrorText(nameToUtf8(name, corpus), nameToUtf8(host.mainState().searchFolder, corpus));
                        // A header name that is no valid pattern is the user's to mend.
                        if (dynamic_cast<const HeaderFailure*>(&failure))
                            text += std::string(failure.what()) + "\r";
                        host.put(text);
                    }
                }
            }
            host.closeProgress();
            progressOpen = false;
        }
        insert.reset();
        host.showResults(mydb, kFinalQuery);
    } catch (const RegexFailure& e) {
        host.messageBox(std::string(runTexts::kRegexFailure) + e.what());
        if (progressOpen)
            host.closeProgress();
    } catch (const StopFailure& e) {
        host.output(e.what());
        host.messageBox(e.what());
        if (progressOpen)
            host.closeProgress();
    } catch (const std::exception&) {
        host.messageBox(std::string(runTexts::kSearchFailure));
        if (progressOpen)
            host.closeProgress();
    }
}

} // namespace concord
