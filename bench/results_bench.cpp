// The results window's heavy paths over a generated results database as a
// search run leaves it: one row per match, contexts of ten word^tag tokens
// on either side, two header columns. By default a tenth of the Brown
// corpus (116,044 matches in 50 files); with TAVELIN_BENCH_BROWN=1 in the
// environment the Brown size (1,160,436 matches, every token of 500 files).
//
//   list/select_all   "select * from table1" into the window's list model and
//                     its first paint, UI-thread work.
//   list/long_item    the same for three rows of which one holds an item of
//                     200,000 letters (Chinese) in its match and contexts:
//                     the fill, the column fit and the first paint.
//   report/<entry>    one entry of "Get reports" (the total included).
//   export/tab        the results tab file of the list.
//   export/kwic       Send All KWICs to File (and with the tags stripped).
//   kwic/get_all      Get All KWICs: every row's block into the KWIC area.
//   viewer/export_tab   the saved-database viewer's Send All Data to File of
//                       the same list.
//   viewer/export_kwic  the viewer's Send All KWICs to File (its padded
//                       parts, three lookups per row).
//
// Each runs beside its floor, measured in the same iteration by the
// plainest independent means, never through the program's own code:
//
//   the list, a report  the SELECT alone (every statement the report runs),
//                       stepped with the sqlite3 C API on its own connection;
//   the tab export      the sqlite3 shell's own export of the same rows;
//   the KWIC export     the same text written by a plain sqlite3/stdio loop
//                       (also beside the shell's export of the three columns
//                       and the program's tab export of the list);
//   Get All KWICs       the same text built by a plain loop in memory;
//   the viewer's exports  as the results window's (its KWIC export text has
//                       padded parts, so same_text does not apply).
//
// Counters: floor_s, ratio (time / floor); the exports also same_text (1 when
// the floor's file is byte for byte the program's); every benchmark rss_MB
// and peak_rss_MB, Get All KWICs peak_MB (the high-water mark of this
// process over the command alone).

#include "benchsupport.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/host.h"
#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/textarea.h"
#include "engine/searchrun.h"
#include "results/exports.h"
#include "results/kwic.h"
#include "results/reports.h"
#include "results/rowsource.h"
#include "viewer/viewerkwic.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using benchSupport::brownSize;
using benchSupport::Clock;
using benchSupport::seconds;
using benchSupport::since;

const int kRows = brownSize() ? 1160436 : 116044;
const int kFiles = brownSize() ? 500 : 50;
constexpr int kContextTokens = 10;

class QuietHost : public Host {
public:
    void output(const std::string& text) override { bytes += text.size(); }
    void messageBox(const std::string& text) override { std::fprintf(stderr, "message box: %s\n", text.c_str()); }
    std::size_t bytes = 0;
};

// VmRSS or VmHWM of this process in MB.
double procStatusMB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return 0;
}

// Linux keeps the high-water mark in VmHWM and starts it again on request.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void memoryCounters(benchmark::State& state)
{
    state.counters["rss_MB"] = procStatusMB("VmRSS:");
    state.counters["peak_rss_MB"] = procStatusMB("VmHWM:");
}

// Compared a block at a time, so that the check weighs nothing in the
// memory figures.
bool sameFiles(const std::string& a, const std::string& b)
{
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> x(1 << 20), y(1 << 20);
    while (first && second) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount() || !std::equal(x.begin(), x.begin() + first.gcount(), y.begin()))
            return false;
    }
    return !first && !second;
}

struct BenchData {
    std::string folder;
    std::string dbPath;
    std::shared_ptr<Database> db;
    std::unique_ptr<RecordSetList> list;

    ~BenchData()
    {
        list.reset();
        db.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

BenchData* g_data = nullptr;

// Words and tags drawn with a Zipf-like skew, as running text has them.
struct Vocabulary {
    std::vector<std::string> tokens;
    std::mt19937 rng{42};

    Vocabulary()
    {
        static const char* common[] = {"the", "of", "and", "to", "a", "in", "that", "is", "was", "he", "for", "it",
                                       "with", "as", "his", "on", "be", "at", "by", "i", "this", "had", "not", "are"};
        static const char* tags[] = {"at", "in", "cc", "to", "at", "in", "cs", "bez", "bedz", "pps", "in", "pps",
                                     "in", "cs", "pp$", "in", "be", "in", "in", "ppss", "dt", "hvd", "*", "ber"};
        for (std::size_t i = 0; i < std::size(common); ++i)
            tokens.push_back(std::string(common[i]) + "^" + tags[i]);
        static const char* openTags[] = {"nn", "nns", "vb", "vbd", "vbn", "jj", "rb", "np"};
        std::mt19937 words(7);
        for (int i = 0; i < 20000; ++i) {
            std::string word;
            const int length = 3 + static_cast<int>(words() % 7);
            for (int c = 0; c < length; ++c)
                word += static_cast<char>('a' + words() % 26);
            tokens.push_back(word + "^" + openTags[words() % std::size(openTags)]);
        }
    }

    const std::string& next()
    {
        // Half the tokens are among the 24 commonest words.
        const auto r = rng() % 1000;
        if (r < 500)
            return tokens[rng() % 24];
        const double u = static_cast<double>(rng()) / static_cast<double>(std::mt19937::max());
        return tokens[24 + static_cast<std::size_t>(u * u * u * static_cast<double>(tokens.size() - 25))];
    }
};

void generate(BenchData& data)
{
    data.folder = benchSupport::scratchFolder("tavelin_results_bench").string();
    data.dbPath = data.folder + "/db_";
    std::string error;
    data.db = Database::open(data.dbPath, &error);
    if (!data.db) {
        std::fprintf(stderr, "cannot open %s: %s\n", data.dbPath.c_str(), error.c_str());
        std::exit(1);
    }
    Database& db = *data.db;
    db.exec("pragma page_size = " + std::to_string(SearchRun::kFilePageSize)); // as a search writes it
    db.exec("create table table1 (_rowid INTEGER PRIMARY KEY, textname VarChar, match VarChar, posttext VarChar, "
            "pretext VarChar, genre VarChar, author VarChar)");
    db.exec("create table table2 (textname VarChar, words Integer, genre VarChar, author VarChar)");
    db.exec("begin");
    static const char* genres[] = {"press", "fiction", "learned", "belles lettres", "lore"};
    Vocabulary vocabulary;
    auto context = [&] {
        std::string text;
        for (int i = 0; i < kContextTokens; ++i) {
            if (i)
                text += ' ';
            text += vocabulary.next();
        }
        return text;
    };
    Statement add(db, "insert into table1(textname, match, posttext, pretext, genre, author) values(?1, ?2, ?3, ?4, ?5, ?6)");
    const int perFile = kRows / kFiles;
    for (int r = 0; r < kRows; ++r) {
        const int file = std::min(r / perFile, kFiles - 1);
        add.reset();
        add.bindText(1, "c" + std::to_string(10000 + file) + ".txt");
        add.bindText(2, vocabulary.next());
        add.bindText(3, context());
        add.bindText(4, context());
        add.bindText(5, genres[file % std::size(genres)]);
        add.bindText(6, "author" + std::to_string(file % 37));
        add.execute();
    }
    Statement file(db, "insert into table2 values(?1, ?2, ?3, ?4)");
    for (int f = 0; f < kFiles; ++f) {
        file.reset();
        file.bindText(1, "c" + std::to_string(10000 + f) + ".txt");
        file.bindInt(2, perFile);
        file.bindText(3, genres[f % std::size(genres)]);
        file.bindText(4, "author" + std::to_string(f % 37));
        file.execute();
    }
    db.exec("commit");
    // The window reads the database through a connection of its own, as
    // after a search run: a fresh one, nothing cached.
    data.db.reset();
    data.db = Database::open(data.dbPath, &error);
}

// --- floors: sqlite3 C API, the sqlite3 shell, stdio ------------------------

sqlite3* openPlain(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: cannot open %s\n", path.c_str());
        std::exit(1);
    }
    return db;
}

// Steps each statement to its end, reading every value as text.
double selectSeconds(const std::vector<std::string>& statements)
{
    const auto start = Clock::now();
    sqlite3* db = openPlain(g_data->dbPath);
    std::size_t bytes = 0;
    for (const std::string& sql : statements) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "floor: %s: %s\n", sql.c_str(), sqlite3_errmsg(db));
            std::exit(1);
        }
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < columns; ++i) {
                sqlite3_column_text(st, i);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, i));
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
    return since(start);
}

// The sqlite3 shell writing the rows of the query tab-separated to a file.
double shellExportSeconds(const std::string& sql, const std::string& out)
{
    const auto start = Clock::now();
    const std::optional<int> status = benchSupport::spawnAndWait(
        {"sqlite3", "-readonly", "-batch", "-header", "-separator", "\t", g_data->dbPath, sql}, out);
    if (!status) {
        std::fprintf(stderr, "floor: the sqlite3 shell cannot be started (scripts/install-deps.sh installs it)\n");
        std::exit(1);
    }
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        std::fprintf(stderr, "floor: the sqlite3 shell failed\n");
        std::exit(1);
    }
    return since(start);
}

// The KWIC text of every row, in the layout of the export or of the KWIC
// area, by the plainest loop over the three columns.
template <class Sink>
void plainKwicLoop(Sink&& sink)
{
    sqlite3* db = openPlain(g_data->dbPath);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select pretext, match, posttext from table1", -1, &st, nullptr);
    std::int64_t row = 0;
    auto text = [&](int i) {
        return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
    };
    while (sqlite3_step(st) == SQLITE_ROW)
        sink(++row, text(0), text(1), text(2));
    sqlite3_finalize(st);
    sqlite3_close(db);
}

double kwicFileLoopSeconds(const std::string& out)
{
    const auto start = Clock::now();
    std::FILE* f = std::fopen(out.c_str(), "wb");
    plainKwicLoop([&](std::int64_t row, std::string_view pre, std::string_view match, std::string_view post) {
        std::fprintf(f, "row: %lld\rKWIC\r", static_cast<long long>(row));
        std::fwrite(pre.data(), 1, pre.size(), f);
        std::fputs("\r>>", f);
        std::fwrite(match.data(), 1, match.size(), f);
        std::fputc('\r', f);
        std::fwrite(post.data(), 1, post.size(), f);
        std::fputs("\r\r\r\n", f);
    });
    std::fclose(f);
    return since(start);
}

double kwicTextLoopSeconds(std::size_t* bytes)
{
    const auto start = Clock::now();
    std::string text;
    plainKwicLoop([&](std::int64_t, std::string_view pre, std::string_view match, std::string_view post) {
        text += "\rKWIC\r";
        text += pre;
        text += "\r>>";
        text += match;
        text += '\r';
        text += post;
        text += '\r';
    });
    *bytes = text.size();
    return since(start);
}

// --- the program's paths ------------------------------------------------------

class ListSource : public RowSource {
public:
    explicit ListSource(const RecordSetList& list) : m_list(list) {}
    std::vector<std::string> headings() const override { return m_list.rawHeadings(); }
    std::int64_t rowCount() const override { return m_list.rowCount(); }
    bool readRows(std::int64_t first, const Visitor& visit) const override { return m_list.readRawRows(first, visit); }

private:
    const RecordSetList& m_list;
};

RecordSetList& shownList()
{
    if (!g_data->list) {
        g_data->list = std::make_unique<RecordSetList>();
        g_data->list->resize(751, 296);
        g_data->list->show();
    }
    return *g_data->list;
}

void fillList()
{
    dbModule::DisplayRecordSet(g_data->db, "select * from table1", &shownList(), true);
}

RecordSetList& filledList()
{
    if (shownList().rowCount() != kRows)
        fillList();
    return shownList();
}

void BM_ListSelectAll(benchmark::State& state)
{
    RecordSetList& list = shownList();
    double floor = 0;
    double total = 0;
    double growth = 0;
    for (auto _ : state) {
        floor += selectSeconds({"select * from table1"});
        const double before = procStatusMB("VmRSS:");
        const auto start = Clock::now();
        fillList();
        list.grab();
        const double took = since(start);
        state.SetIterationTime(took);
        total += took;
        growth = procStatusMB("VmRSS:") - before;
    }
    state.counters["floor_s"] = floor / static_cast<double>(state.iterations());
    state.counters["ratio"] = total / floor;
    state.counters["rows"] = list.rowCount();
    state.counters["rss_growth_MB"] = growth;
    memoryCounters(state);
}

// A results database of three rows, the middle one an item of 200,000
// letters with the same item as its contexts, as a search over a paragraph
// of Chinese without a blank leaves it.
std::shared_ptr<Database> longItemDatabase(const std::string& path)
{
    std::string error;
    std::shared_ptr<Database> db = Database::open(path, &error);
    if (!db) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    std::string item;
    for (int i = 0; i < 200000; ++i)
        item += "\u4E2D";
    db->exec("create table table1 (_rowid INTEGER PRIMARY KEY, textname VarChar, match VarChar, posttext VarChar, "
             "pretext VarChar)");
    const std::string row = "'a.txt', ' " + item + " ', ' c', 'b '";
    db->exec("insert into table1 (textname, match, posttext, pretext) values ('a.txt', ' b ', ' " + item + "', ''), ("
             + row + "), ('a.txt', ' c ', '', '" + item + " ')");
    return db;
}

void BM_ListLongItem(benchmark::State& state)
{
    const std::string path = g_data->folder + "/long_item_db";
    std::shared_ptr<Database> db = longItemDatabase(path);
    RecordSetList list;
    list.resize(751, 296);
    list.show();
    double floor = 0;
    double total = 0;
    for (auto _ : state) {
        const auto selectStart = Clock::now();
        {
            sqlite3* plain = openPlain(path);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(plain, "select * from table1", -1, &st, nullptr);
            std::size_t bytes = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    sqlite3_column_text(st, i);
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, i));
                }
            sqlite3_finalize(st);
            sqlite3_close(plain);
            benchmark::DoNotOptimize(bytes);
        }
        floor += since(selectStart);
        const auto start = Clock::now();
        dbModule::DisplayRecordSet(db, "select * from table1", &list, true);
        list.grab();
        const double took = since(start);
        state.SetIterationTime(took);
        total += took;
    }
    state.counters["floor_s"] = floor / static_cast<double>(state.iterations());
    state.counters["ratio"] = total / floor;
    state.counters["rows"] = list.rowCount();
    memoryCounters(state);
}

// The statements one report entry runs, the total's first.
std::vector<std::string> reportStatements(const std::string& entry)
{
    std::vector<std::string> statements{reports::kCountQuery};
    if (entry == "match") {
        statements.push_back(reports::kMatchCountsQuery);
    } else if (entry.size() > 9 && entry.compare(entry.size() - 9, 9, " by match") == 0) {
        statements.push_back(reports::fieldByMatchQuery(entry.substr(0, entry.size() - 9)));
    } else {
        statements.push_back(std::string("drop table if exists ") + reports::kTempoTable);
        statements.push_back(reports::tempoTableStatement());
        statements.push_back(reports::wordsPerFieldStatement(entry));
        statements.push_back(reports::normedQuery(entry, "1000"));
    }
    return statements;
}

void BM_Report(benchmark::State& state, std::string entry)
{
    auto holder = std::make_shared<class_db>();
    holder->db = g_data->db;
    QuietHost host;
    reports::ReportOptions options;
    const std::vector<std::string> statements = reportStatements(entry);
    double floor = 0;
    double total = 0;
    for (auto _ : state) {
        floor += selectSeconds(statements);
        const auto start = Clock::now();
        reports::getReports(holder.get(), {entry}, options, host);
        const double took = since(start);
        state.SetIterationTime(took);
        total += took;
    }
    state.counters["floor_s"] = floor / static_cast<double>(state.iterations());
    state.counters["ratio"] = total / floor;
    state.counters["text_bytes"] = static_cast<double>(host.bytes) / static_cast<double>(state.iterations());
    memoryCounters(state);
}

// The results window's Send All Data to File; with olderText, the viewer's,
// which reads text that is not UTF-8 in that encoding.
double tabExportSeconds(const std::string& path, std::optional<Encoding> olderText = std::nullopt)
{
    const auto start = Clock::now();
    std::string error;
    if (!exports::writeTabFile(path, ListSource(filledList()), &error, olderText))
        std::fprintf(stderr, "tab export: %s\n", error.c_str());
    return since(start);
}

void measureTabExport(benchmark::State& state, const std::string& outName, std::optional<Encoding> olderText)
{
    filledList();
    const std::string out = g_data->folder + "/" + outName;
    const std::string floorOut = g_data->folder + "/floor.txt";
    double floor = 0;
    double total = 0;
    for (auto _ : state) {
        floor += shellExportSeconds("select * from table1", floorOut);
        const double took = tabExportSeconds(out, olderText);
        state.SetIterationTime(took);
        total += took;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_s"] = floor / n;
    state.counters["ratio"] = total / floor;
    state.counters["rows"] = filledList().rowCount();
    state.counters["MB_per_s"] = static_cast<double>(fs::file_size(out)) / (1024.0 * 1024.0) / (total / n);
    memoryCounters(state);
}

void BM_TabExport(benchmark::State& state)
{
    measureTabExport(state, "export.txt", std::nullopt);
}

void BM_KwicExport(benchmark::State& state, bool stripTags)
{
    filledList();
    const std::string out = g_data->folder + "/kwics.txt";
    const std::string floorOut = g_data->folder + "/floor.txt";
    const std::string tabOut = g_data->folder + "/export.txt";
    double floor = 0;
    double shell = 0;
    double tab = 0;
    double total = 0;
    for (auto _ : state) {
        floor += kwicFileLoopSeconds(floorOut);
        shell += shellExportSeconds("select pretext, match, posttext from table1", g_data->folder + "/shell.txt");
        tab += tabExportSeconds(tabOut);
        const auto start = Clock::now();
        QuietHost host;
        kwic::Options options;
        options.stripTags = stripTags;
        options.separator = "\\^";
        kwic::Builder builder(g_data->db.get(), options, host);
        std::string error;
        if (!kwic::writeExportFile(out, builder, ListSource(filledList()), &error))
            std::fprintf(stderr, "KWIC export: %s\n", error.c_str());
        const double took = since(start);
        state.SetIterationTime(took);
        total += took;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_s"] = floor / n;
    state.counters["ratio"] = total / floor;
    state.counters["ratio_shell"] = total / shell;
    state.counters["ratio_tab"] = total / tab;
    state.counters["rows"] = filledList().rowCount();
    if (!stripTags)
        state.counters["same_text"] = sameFiles(out, floorOut);
    memoryCounters(state);
}

// Get All KWICs as the result windows run it: the blocks of every row go
// to the KWIC area in pieces as they are built.
void BM_GetAllKwics(benchmark::State& state)
{
    filledList();
    QuietHost host;
    double floor = 0;
    double total = 0;
    double peak = 0;
    double before = 0;
    std::size_t textBytes = 0;
    for (auto _ : state) {
        floor += kwicTextLoopSeconds(&textBytes);
        auto area = std::make_unique<TextArea>();
        area->resize(984, 254);
        area->show();
        resetPeakMemory();
        before = procStatusMB("VmRSS:");
        const auto start = Clock::now();
        {
            kwic::Builder builder(g_data->db.get(), {}, host);
            myModule::TextEditAppend append(area.get());
            std::string piece;
            bool first = true;
            builder.forAllRows(ListSource(filledList()), [&](std::int64_t, const std::string& block) {
                if (!first) {
                    if (piece.size() >= (1u << 20)) {
                        append.add(piece);
                        piece.clear();
                    }
                    piece += '\r';
                }
                piece += block;
                first = false;
            });
            if (!first)
                append.add(piece);
            append.finish();
        }
        area->grab();
        const double took = since(start);
        peak = std::max(peak, procStatusMB("VmHWM:"));
        state.SetIterationTime(took);
        total += took;
    }
    state.counters["floor_s"] = floor / static_cast<double>(state.iterations());
    state.counters["ratio"] = total / floor;
    state.counters["rows"] = filledList().rowCount();
    state.counters["text_MB"] = static_cast<double>(textBytes) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peak;
    state.counters["growth_MB"] = peak - before;
    memoryCounters(state);
}

// The viewer's Send All Data to File: the list's rows as its window shows
// them, text that is not UTF-8 read in the default encoding.
void BM_ViewerTabExport(benchmark::State& state)
{
    measureTabExport(state, "viewer_export.txt", Encoding::MacRoman);
}

viewer::KwicOptions viewerKwicOptions()
{
    viewer::KwicOptions options;
    options.olderText = Encoding::MacRoman;
    return options;
}

void BM_ViewerKwicExport(benchmark::State& state)
{
    filledList();
    const std::string out = g_data->folder + "/viewer_kwics.txt";
    const std::string floorOut = g_data->folder + "/floor.txt";
    double floor = 0;
    double total = 0;
    for (auto _ : state) {
        floor += kwicFileLoopSeconds(floorOut);
        const auto start = Clock::now();
        QuietHost host;
        viewer::KwicLookup lookup(g_data->db.get(), viewerKwicOptions(), host);
        std::FILE* file = std::fopen(out.c_str(), "wb");
        lookup.exportAllRows(ListSource(filledList()),
                             [&](const std::string& record) { std::fwrite(record.data(), 1, record.size(), file); });
        std::fclose(file);
        const double took = since(start);
        state.SetIterationTime(took);
        total += took;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_s"] = floor / n;
    state.counters["ratio"] = total / floor;
    state.counters["rows"] = filledList().rowCount();
    memoryCounters(state);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    BenchData data;
    g_data = &data;
    const auto start = Clock::now();
    generate(data);
    std::fprintf(stderr, "generated %d rows in %d files in %.1f s (%.0f MB)\n", kRows, kFiles, since(start),
                 static_cast<double>(fs::file_size(data.dbPath)) / (1024.0 * 1024.0));

    benchmark::RegisterBenchmark("list/select_all", BM_ListSelectAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("list/long_item", BM_ListLongItem)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    for (const char* entry : {"match", "textname", "genre", "author", "textname by match", "genre by match"})
        benchmark::RegisterBenchmark((std::string("report/") + entry).c_str(), BM_Report, std::string(entry))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(2);
    benchmark::RegisterBenchmark("export/tab", BM_TabExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("export/kwic", BM_KwicExport, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("export/kwic_without_tags", BM_KwicExport, true)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("kwic/get_all", BM_GetAllKwics)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("viewer/export_tab", BM_ViewerTabExport)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("viewer/export_kwic", BM_ViewerKwicExport)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_data = nullptr;
    return 0;
}
