#include "engine/searchrun.h"

#include "core/database.h"
#include "core/elapsed.h"
#include "core/childpool.h"
#include "core/prefs.h"
#include "core/textsplit.h"
#include "core/whitespace.h"
#include "core/textvalue.h"
#include "engine/embeddedscripts.h"
#include "engine/filetransaction.h"
#include "engine/headers.h"
#include "engine/randomsample.h"
#include "engine/runerrors.h"
#include "engine/searchhost.h"
#include "engine/threadsmodule.h"
#include "engine/writtenperencoding.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr std::string_view kStopped = "The search stopped";

std::string columnList(const std::vector<std::string>& columns, std::string_view suffix)
{
    std::string list;
    for (const std::string& column : columns) {
        list += ", ";
        list += quoteIdentifier(column);
        list += suffix;
    }
    return list;
}

// The first three TAB-separated fields of a line of the output file (pretext,
// match, posttext); false for a line with fewer. Further fields are ignored.
bool matchLineFields(std::string_view line, std::string_view (&fields)[3])
{
    const std::size_t first = line.find('\t');
    if (first == std::string_view::npos)
        return false;
    const std::size_t second = line.find('\t', first + 1);
    if (second == std::string_view::npos)
        return false;
    const std::size_t third = line.find('\t', second + 1);
    fields[0] = line.substr(0, first);
    fields[1] = line.substr(first + 1, second - first - 1);
    fields[2] = line.substr(second + 1, third == std::string_view::npos ? std::string_view::npos : third - second - 1);
    return true;
}

// The two numbers of the script's count line: matches and words.
std::pair<std::int64_t, std::int64_t> countLine(std::string_view printed)
{
    const auto fields = textSplit::splitAt(printed, ' ');
    const auto number = [&](std::size_t i) -> std::int64_t {
        return i < fields.size() ? static_cast<std::int64_t>(leadingNumber(fields[i])) : 0;
    };
    return {number(0), number(1)};
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A results database is rebuilt by every run, so losing the last few
// commits to a power failure costs nothing that a new search would not
// restore; waiting for the disk after every file would, and so would making
// and removing a journal file for each one. Both return to SQLite's
// defaults when the loading ends, also when the run fails, so that the
// results window's own changes are written safely and no journal file is
// left beside the database. A database whose journal is kept in memory
// keeps it there.
class QuickLoading {
public:
    QuickLoading(Database& db, bool journalOnDisk) : m_db(db), m_journalOnDisk(journalOnDisk)
    {
        m_db.exec("pragma synchronous = off");
        if (m_journalOnDisk)
            m_db.exec("pragma journal_mode = persist");
    }
    ~QuickLoading()
    {
        m_db.exec("pragma synchronous = full");
        if (m_journalOnDisk)
            m_db.exec("pragma journal_mode = delete");
    }
    QuickLoading(const QuickLoading&) = delete;
    QuickLoading& operator=(const QuickLoading&) = delete;

private:
    Database& m_db;
    bool m_journalOnDisk;
};

// A results database that cannot take what the run loads (a full disk)
// stops the run: going on would show a part of the matches as all of them.
[[noreturn]] void storageFailed(const std::string& why)
{
    throw StopReason(why);
}

// An insert that failed: too few descriptors for the database's own files
// (its journal) is a shortage like any other, which fewer children at once
// cure; anything else stops the run.
[[noreturn]] void insertFailed(const Statement& insert)
{
    if (isResourceShortage(insert.systemError()))
        throw ResourceShortage(insert.error(), insert.systemError());
    storageFailed(insert.error());
}

// Reads the output file line by line (LF ends a line; a CR stays inside
// it), without holding the whole file.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : m_file(file) {}
    ~LineReader()
    {
        std::free(m_line);
        std::fclose(m_file);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool next(std::string_view& line)
    {
        const ssize_t got = getdelim(&m_line, &m_capacity, '\n', m_file);
        if (got < 0) {
            if (std::ferror(m_file))
                throw FileFailure("Cannot read the output file");
            return false;
        }
        std::size_t length = static_cast<std::size_t>(got);
        if (length > 0 && m_line[length - 1] == '\n')
            --length;
        line = std::string_view(m_line, length);
        return true;
    }

private:
    std::FILE* m_file;
    char* m_line = nullptr;
    std::size_t m_capacity = 0;
};

} // namespace

// The results database of one run: its connection and the two inserts,
// prepared once.
class SearchRun::Loader {
public:
    Loader(std::shared_ptr<Database> db, const std::vector<std::string>& columns)
        : m_db(std::move(db)),
          m_insert1(*m_db, "insert into table1 (textname, pretext, match, posttext" + columnList(columns, "") +
                               ") values (" + placeholders(4 + columns.size()) + ")"),
          m_insert2(*m_db, "insert into table2 (textname, words" + columnList(columns, "") + ") values (" +
                               placeholders(2 + columns.size()) + ")")
    {
    }

    Database& db() { return *m_db; }

    // The name and header values of the file whose rows follow; both must
    // stay in place until the file's last row is added.
    void beginFile(std::string_view name, const std::vector<std::string>& values)
    {
        m_insert1.bindTextInPlace(1, name);
        m_insert2.bindTextInPlace(1, name);
        for (std::size_t i = 0; i < values.size(); ++i) {
            m_insert1.bindTextInPlace(static_cast<int>(5 + i), values[i]);
            m_insert2.bindTextInPlace(static_cast<int>(3 + i), values[i]);
        }
    }

    // A statement that does not prepare adds no rows, as an insert into a
    // table without that column would.
    void addMatch(std::string_view pretext, std::string_view match, std::string_view posttext)
    {
        if (!m_insert1.ok())
            return;
        m_insert1.bindTextInPlace(2, pretext);
        m_insert1.bindTextInPlace(3, match);
        m_insert1.bindTextInPlace(4, posttext);
        if (!m_insert1.execute())
            insertFailed(m_insert1);
        m_insert1.rewind();
    }

    void addFile(std::int64_t words)
    {
        if (!m_insert2.ok())
            return;
        m_insert2.bindInt(2, words);
        if (!m_insert2.execute())
            insertFailed(m_insert2);
        m_insert2.rewind();
    }

private:
    static std::string placeholders(std::size_t n)
    {
        std::string text;
        for (std::size_t i = 1; i <= n; ++i)
            text += (i > 1 ? ",?" : "?") + std::to_string(i);
        return text;
    }

    std::shared_ptr<Database> m_db;
    Statement m_insert1;
    Statement m_insert2;
};

SearchRun::SearchRun(SearchInputs inputs) : m_inputs(std::move(inputs)) {}

std::string SearchRun::createTable1(const std::vector<std::string>& columns)
{
    return "create table table1 (_rowid INTEGER PRIMARY KEY, textname VarChar, match VarChar, posttext VarChar, "
           "pretext VarChar" +
           columnList(columns, " VarChar") + ")";
}

std::string SearchRun::createTable2(const std::vector<std::string>& columns)
{
    return "create table table2 (textname VarChar, words Integer" + columnList(columns, " VarChar") + ")";
}

std::string SearchRun::finalSelect(const std::vector<std::string>& columns)
{
    return "select _rowid, textname, match, posttext, pretext" + columnList(columns, "") + " from table1";
}

void SearchRun::run(SearchHost& host)
{
    m_total = 0;
    m_stats = {};

    // The search text and the filters as the scripts take them.
    WrittenPerEncoding<FilteredSearchArguments> written([this](const std::string& encoding) {
        if (m_inputs.contextFilters)
            return filteredSearchArguments(m_inputs.searchPattern, m_inputs.searchPatternPretext,
                                           m_inputs.searchPatternPosttext, encoding);
        FilteredSearchArguments plain;
        plain.searchPattern = paddedPattern(patternForCorpus(m_inputs.searchPattern, encoding));
        return plain;
    });

    FilePipeline::Plan plan;
    plan.headerValues = true;
    plan.arguments = [this, &written](const class_wnd_main_prefs& prefs) {
        const FilteredSearchArguments& w = written(prefs.str_pm_encoding);
        std::vector<std::string> tail = {w.searchPattern};
        const std::string items = prefs.bool_cb_randomsample ? prefs.str_ef_randomitemsperfile : "-1";
        if (m_inputs.contextFilters)
            tail.insert(tail.end(), {m_filterFlags.first, m_filterFlags.second, w.pretext, w.posttext, items});
        else
            tail.insert(tail.end(), {prefs.str_ef_contextlength, items});
        // The word count, and the boundary of a context-filter search,
        // take the file's bytes as characters of the corpus encoding.
        tail.push_back(scriptEncoding(prefs.str_pm_encoding));
        if (m_inputs.contextFilters)
            tail.insert(tail.end(), {w.pretextReach, w.posttextReach});
        return tail;
    };
    plan.stopped = kStopped;
    plan.noFileLoaded = "No file was searched.";
    plan.outputName = "the search output";
    plan.timeout = m_inputs.perFileTimeout;
    plan.filesAtOnce = m_inputs.filesAtOnce;

    FilePipeline files(host, host, std::move(plan));
    try {
        body(host, files);
    } catch (...) {
        const bool loading = files.progressOpen();
        // The log keeps what a search stopped while loading did load. One
        // that stopped before its first file had loaded nothing: a row of 0
        // matches would tell of a corpus in which nothing matched.
        if (files.endWithFailure(std::current_exception(), runTexts::kSearchFailure) && loading
            && files.filesLoaded() > 0) {
            const MainState state = host.mainState();
            host.appendSearchLog(state.ef_regex,
                                 nameToUtf8(state.st_path, encodingFromCode(host.prefs().str_pm_encoding)), m_total);
        }
        host.discardResultsWindow();
    }
    m_stats.perlSeconds = files.timing().waitingSeconds;
    m_stats.headerSeconds = files.timing().preparingSeconds;
}

void SearchRun::body(SearchHost& host, FilePipeline& files)
{
    host.createResultsWindow();

    if (std::string why = argumentProblem(whiteSpace::trimmed(m_inputs.searchPattern), "The search text"); !why.empty())
        throw StopFailure(why);
    if (m_inputs.contextFilters) {
        for (const auto& [text, what] : {std::pair{&m_inputs.searchPatternPretext, "The pretext filter"},
                                         std::pair{&m_inputs.searchPatternPosttext, "The posttext filter"}})
            if (std::string why = argumentProblem(*text, what); !why.empty())
                throw StopFailure(why);
    }

    const std::vector<std::string> columns = headerRules::columnNames(files.headerTokens());

    std::string openError;
    int openErrorNumber = 0;
    std::shared_ptr<Database> db = Database::open(m_inputs.f.value_or(std::string()), &openError, &openErrorNumber);
    // Too few descriptors is no database that cannot be had: the run stops
    // naming them instead of showing an empty window.
    if (!db && isResourceShortage(openErrorNumber))
        storageFailed(openError);
    // The next default search removes this file and makes its own at the
    // same path while this run's window stays connected to the removed one.
    // SQLite finds a journal by the path alone: this connection would take
    // the next search's journal for one left by a crash of its own and play
    // it back into its rows, and it refuses any write that needs a journal
    // file once its database file is gone. With the journal in memory the
    // two never meet, and both keep writing to their own file; the file is
    // the program's scratch copy, which no later launch opens.
    if (db && m_inputs.defaultDatabase)
        db->exec("pragma journal_mode = memory");
    host.attachDatabase(db);

    if (db) {
        // A results file is written a page per system call, and with the
        // default 4 KiB pages those calls cost the loading thread more than
        // its inserts do. Only a new file takes the size; a file chosen
        // again keeps its own.
        if (m_inputs.f)
            db->exec("pragma page_size = " + std::to_string(kFilePageSize));
        const QuickLoading quickLoading(*db, !m_inputs.defaultDatabase);
        // Tables left by an earlier search in a file the user chose again
        // may have other header columns; new ones take their place.
        // Checked before anything is made, so a corpus with too many
        // fields loads nothing at all rather than a table without them.
        requireHeaderColumnsFit(columns.size(), 5, db->columnLimit());
        for (const std::string& statement : {std::string("drop table if exists table1"),
                                             std::string("drop table if exists table2"), createTable1(columns),
                                             createTable2(columns)})
            if (!db->exec(statement))
                storageFailed(db->lastError());

        files.listFolder();
        files.openProgress();
        files.writeScript(engine::scriptTemplate(m_inputs.contextFilters ? "search_file_regexcontext" : "search_file"));
        // The filters themselves were fixed when the search started, so the
        // boxes that say which of them apply are read once as well: every
        // file is filtered alike, whatever the palette says later.
        if (m_inputs.contextFilters) {
            const class_wnd_main_prefs now = host.prefs();
            m_filterFlags = {now.bool_cb_searchRegexPretext ? "1" : "0", now.bool_cb_searchRegexPosttext ? "1" : "0"};
        }
        m_total = 0;

        Loader loader(db, columns);
        const std::string code = m_inputs.contextFilters ? "ERR108" : "ERR107";
        files.forEachFile(
            [&](const FilePipeline::Turn& turn) { loadFile(host, loader, files, turn); },
            [&](const std::string& name, const std::string& folder, const std::exception& failure) {
                // Every failure says why on the next line: a header field
                // that is no valid pattern, for the user to mend, as it
                // stands; any other in a sentence (perl's message may quote
                // the file's bytes).
                const bool header = dynamic_cast<const HeaderFailure*>(&failure) != nullptr;
                return runTexts::perFileError(
                    name, folder, code,
                    header ? std::string(failure.what())
                           : runTexts::perFileReason(nameToUtf8(failure.what(), files.turnCorpus())));
            });
        files.closeProgress();
    }

    host.showResults(finalSelect(columns), host.prefs().str_ef_tagfield_separator);

    const MainState state = host.mainState();
    host.appendSearchLog(state.ef_regex, nameToUtf8(state.st_path, encodingFromCode(host.prefs().str_pm_encoding)),
                         m_total);
}

void SearchRun::loadFile(SearchHost& host, Loader& loader, FilePipeline& files, const FilePipeline::Turn& turn)
{
    struct LoadTimer {
        SearchStats& stats;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        double cpuStart = threadCpuSeconds();
        ~LoadTimer()
        {
            stats.loadSeconds += secondsSince(start);
            stats.loadCpuSeconds += threadCpuSeconds() - cpuStart;
        }
    } loadTimer{m_stats};
    FileTransaction transaction(loader.db());
    const std::string textname = nameToUtf8(turn.name, turn.corpus);
    loader.beginFile(textname, turn.values());
    // The file is loaded anew once there is room: nothing of this try stays.
    try {
        LineReader reader(files.openOutput(turn));
        std::string_view line;
        std::string lineUtf8;
        std::string_view fields[3];
        while (reader.next(line)) {
            // TAB is the same byte in all three encodings, so the line is
            // converted whole and split afterwards. Most lines are ASCII,
            // the same in UTF-8, and are taken as they stand.
            std::string_view text = line;
            if (!isAscii(line)) {
                lineUtf8 = toUtf8(line, turn.corpus);
                text = lineUtf8;
            }
            if (matchLineFields(text, fields)) {
                loader.addMatch(fields[0], fields[1], fields[2]);
                ++m_stats.rows;
            }
        }
    } catch (const ResourceShortage&) {
        transaction.rollback();
        throw;
    }
    const auto [matches, words] = countLine(turn.printed());
    m_total += matches;
    host.setMatchesCaption("Matches = " + std::to_string(m_total));
    // A file without words (empty, or punctuation only) was searched all
    // the same, so it keeps its row, with 0 words.
    try {
        loader.addFile(words > 0 ? words : 0);
    } catch (const ResourceShortage&) {
        m_total -= matches;
        transaction.rollback();
        throw;
    }
    try {
        transaction.commit();
    } catch (const StopReason&) {
        m_total -= matches;
        throw;
    }
    ++m_stats.files;
}
