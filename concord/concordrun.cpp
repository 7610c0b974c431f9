#include "concord/concordrun.h"

#include "core/database.h"
#include "core/textvalue.h"
#include "engine/filepipeline.h"
#include "engine/filetransaction.h"
#include "engine/headers.h"
#include "engine/perlcommand.h"
#include "engine/runerrors.h"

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

// The run's progress window as the pipeline drives it: Cancel is the
// run's flag.
class ConcordProgress : public ProgressHost {
public:
    ConcordProgress(ConcordHost& host, const std::atomic<bool>& cancel) : m_host(host), m_cancel(cancel) {}
    void openProgress(int last, const std::string& ofCaption) override { m_host.openProgress(last, ofCaption); }
    void updateProgress(int position) override { m_host.updateProgress(position); }
    void setMatchesCaption(const std::string&) override {}
    void closeProgress() override { m_host.closeProgress(); }
    bool cancelled() override { return m_cancel.load(); }

private:
    ConcordHost& m_host;
    const std::atomic<bool>& m_cancel;
};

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

// Every file was counted and only the totals failed: the counts are whole,
// so the text says what could not be made and why, not that some are missing.
std::string totalsFailureText(const std::string& why)
{
    return "The word counts stopped: the files were counted, but their totals could not be computed: " + why
           + " (adding up and sorting the counts of every file needs room in the system's temporary folder or in "
             "memory). Nothing is shown.";
}

} // namespace

std::string fileErrorText(const std::string& name, const std::string& folder)
{
    return runTexts::perFileError(name, folder, "ERR110");
}

void run(ConcordInputs inputs, ConcordHost& host, const std::atomic<bool>& cancel)
{
    auto mydb = std::make_shared<class_db>();
    FilePipeline::Plan plan;
    plan.headerValues = true;
    plan.stopped = "The word counts stopped";
    plan.outputName = "the counts file";
    // Read for every file, as the file itself is: a change of encoding
    // during the run applies from the next file on.
    plan.arguments = [](const class_wnd_main_prefs& prefs) { return std::vector<std::string>{scriptEncoding(prefs.str_pm_encoding)}; };
    plan.perl = inputs.perl;
    plan.timeout = inputs.fileTimeout;
    plan.filesAtOnce = inputs.filesAtOnce;
    ConcordProgress progress(host, cancel);
    FilePipeline files(host, progress, std::move(plan), &cancel);
    const std::vector<std::string> columns = concordColumnNames(files.headerTokens());
    try {
        mydb->db = Database::open("");
        if (mydb->db) {
            Database& db = *mydb->db;
            requireHeaderColumnsFit(columns.size(), 4, db.columnLimit());
            const Table table = tableStatements(columns);
            db.exec(table.create);
            db.exec("delete from table1");
            Statement insert(db, table.insert);

            files.takeFiles(std::move(inputs.a_fileNames), inputs.shuffle);
            files.openProgress();
            files.writeScript(inputs.scriptTemplate);

            files.forEachFile(
                [&](const FilePipeline::Turn& turn) {
                    // The counts come in the corpus encoding, like the file.
                    const std::string counted = toUtf8(files.readOutput(turn), turn.corpus);
                    const std::string textname = nameToUtf8(turn.name, turn.corpus);

                    // Bound in place: the name and values stay for the
                    // whole file, the counts for the row (a row is the one
                    // cost that grows with the corpus).
                    FileTransaction transaction(db);
                    insert.reset();
                    insert.bindTextInPlace(1, textname);
                    for (std::size_t k = 0; k < turn.values().size(); ++k)
                        insert.bindTextInPlace(static_cast<int>(k) + 4, turn.values()[k]);
                    for (const WordCount& wc : parseWordCounts(counted)) {
                        insert.bindTextInPlace(2, wc.token);
                        insert.bindTextInPlace(3, wc.n);
                        // A row the table refuses is skipped; memory that
                        // runs out would leave rows out without a word, so
                        // it stops the run.
                        if (!insert.execute() && insert.storageFailed())
                            files.stop(insert.error());
                        insert.rewind();
                    }
                    insert.reset();
                    transaction.commit();
                },
                [&files](const std::string& name, const std::string& folder, const std::exception& failure) {
                    // Every failure says why on the next line: a header name
                    // that is no valid pattern, for the user to mend, as it
                    // stands; any other in a sentence.
                    std::string text = fileErrorText(name, folder);
                    if (dynamic_cast<const HeaderFailure*>(&failure))
                        text += std::string(failure.what()) + "\r";
                    else
                        text += runTexts::perFileReason(nameToUtf8(failure.what(), files.turnCorpus())) + "\r";
                    return text;
                });
            files.closeProgress();

            // The final query sorts every row stored, and over many files
            // the sort spills into temporary files. Run here first, so that
            // a full disk or memory under it stops the run with the reason
            // instead of leaving the window an empty list.
            Statement totals(db, kFinalQuery);
            if (!totals.execute() && totals.storageFailed())
                throw StopFailure(totalsFailureText(totals.error()));
        }
        host.showResults(mydb, kFinalQuery);
    } catch (...) {
        files.endWithFailure(std::current_exception(), runTexts::kSearchFailure);
    }
}

} // namespace concord
