// The results window's heavy paths over a generated results database of
// 500,000 matches (2,000 files, two header columns, tagged contexts), as a
// search run leaves it in its database file:
//
//   list/select_all   "select * from table1" into the window's list model and
//                     the first paint, all of it UI-thread work; then a jump
//                     to the last row and its paint.
//   report/<entry>    one entry of "Get reports" (the total included).
//   export/tab        the results tab file of the list.
//   kwic/get_all      Operations > Get All KWICs: every block into the KWIC
//                     area, UI-thread work.
//   export/kwic       the KWIC export file of the list (and with the tags
//                     stripped).
//
// The exports run beside their floor, measured in the same iteration: a
// plain sqlite3 C-API loop that writes the same table tab-separated through
// stdio (what `sqlite3 -separator` does). Counters: floor_s and ratio
// (export time / floor time), rows, MB_per_s of the file written; every
// benchmark reports rss_MB (now) and peak_rss_MB (this process so far), and
// the list also rss_growth_MB over the fill.

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/host.h"
#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/textarea.h"
#include "results/exports.h"
#include "results/kwic.h"
#include "results/reports.h"
#include "results/rowsource.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 500000;
constexpr int kFiles = 2000;

class QuietHost : public Host {
public:
    void output(const std::string& text) override { bytes += text.size(); }
    void messageBox(const std::string& text) override { std::fprintf(stderr, "message box: %s\n", text.c_str()); }
    std::size_t bytes = 0;
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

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

void memoryCounters(benchmark::State& state)
{
    state.counters["rss_MB"] = procStatusMB("VmRSS:");
    state.counters["peak_rss_MB"] = procStatusMB("VmHWM:");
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

void generate(BenchData& data)
{
    std::string pattern = (fs::temp_directory_path() / "tavelin_results_bench_XXXXXX").string();
    data.folder = mkdtemp(pattern.data());
    data.dbPath = data.folder + "/db_";
    std::string error;
    data.db = Database::open(data.dbPath, &error);
    if (!data.db) {
        std::fprintf(stderr, "cannot open %s: %s\n", data.dbPath.c_str(), error.c_str());
        std::exit(1);
    }
    Database& db = *data.db;
    db.exec("create table table1(_rowid integer primary key, textname, match, posttext, pretext, genre, author)");
    db.exec("create table table2(textname, words, genre, author)");
    db.exec("begin");
    static const char* words[] = {"the", "of", "and", "a", "to", "in", "was", "he", "that", "it", "his", "her",
                                  "with", "as", "had", "for", "she", "not", "at", "on", "but", "be", "old", "house"};
    static const char* tags[] = {"DT", "IN", "CC", "DT", "TO", "IN", "VBD", "PRP", "WDT", "PRP", "PRP$", "PRP$"};
    static const char* matches[] = {" cat ", " dog ", " bird ", " horse ", " mouse ", " fox "};
    static const char* genres[] = {"news", "fiction", "letters", "NULL"};
    std::mt19937 rng(42);
    auto context = [&](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            const std::size_t w = rng() % std::size(words);
            if (i)
                text += ' ';
            text += words[w];
            text += '^';
            text += tags[w % std::size(tags)];
        }
        return text;
    };
    Statement add(db, "insert into table1(textname, match, posttext, pretext, genre, author) values(?1, ?2, ?3, ?4, ?5, ?6)");
    for (int r = 0; r < kRows; ++r) {
        const int file = r % kFiles;
        add.reset();
        add.bindText(1, "file" + std::to_string(file) + ".txt");
        add.bindText(2, matches[rng() % std::size(matches)]);
        add.bindText(3, context(6));
        add.bindText(4, context(6));
        add.bindText(5, genres[file % std::size(genres)]);
        add.bindText(6, " author" + std::to_string(file % 37));
        add.execute();
    }
    Statement file(db, "insert into table2 values(?1, ?2, ?3, ?4)");
    for (int f = 0; f < kFiles; ++f) {
        file.reset();
        file.bindText(1, "file" + std::to_string(f) + ".txt");
        file.bindInt(2, 2000 + f % 500);
        file.bindText(3, genres[f % std::size(genres)]);
        file.bindText(4, " author" + std::to_string(f % 37));
        file.execute();
    }
    db.exec("commit");
    // The window reads the database through a connection of its own, as
    // after a search run: a fresh one, nothing cached.
    data.db.reset();
    data.db = Database::open(data.dbPath, &error);
}

// The floor: select * from table1 written tab-separated with stdio, by a
// plain sqlite3 loop on a connection of its own.
double floorSeconds(const std::string& dbPath, const std::string& out)
{
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select * from table1", -1, &st, nullptr);
    std::FILE* f = std::fopen(out.c_str(), "wb");
    const int columns = sqlite3_column_count(st);
    for (int i = 0; i < columns; ++i) {
        std::fputs(sqlite3_column_name(st, i), f);
        std::fputc('\t', f);
    }
    std::fputc('\n', f);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            const auto* text = sqlite3_column_text(st, i);
            std::fwrite(text, 1, static_cast<std::size_t>(sqlite3_column_bytes(st, i)), f);
            std::fputc('\t', f);
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return seconds(Clock::now() - start);
}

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

void BM_ListSelectAll(benchmark::State& state)
{
    RecordSetList& list = shownList();
    double growth = 0;
    double toEnd = 0;
    for (auto _ : state) {
        const double before = procStatusMB("VmRSS:");
        fillList();
        list.grab();
        growth = procStatusMB("VmRSS:") - before;
        state.PauseTiming();
        const auto start = Clock::now();
        list.scrollToBottom();
        list.grab();
        toEnd = seconds(Clock::now() - start);
        list.scrollToTop();
        state.ResumeTiming();
    }
    state.counters["rows"] = list.rowCount();
    state.counters["rss_growth_MB"] = growth;
    state.counters["to_last_row_s"] = toEnd;
    memoryCounters(state);
}

void BM_Report(benchmark::State& state, std::string entry)
{
    auto holder = std::make_shared<class_db>();
    holder->db = g_data->db;
    QuietHost host;
    reports::ReportOptions options;
    for (auto _ : state)
        reports::getReports(holder.get(), {entry}, options, host, Encoding::Utf8);
    state.counters["text_bytes"] = static_cast<double>(host.bytes) / static_cast<double>(state.iterations());
    memoryCounters(state);
}

template <class Export>
void runExport(benchmark::State& state, Export&& exportTo)
{
    if (shownList().rowCount() != kRows)
        fillList();
    const std::string out = g_data->folder + "/export.txt";
    const std::string floorOut = g_data->folder + "/floor.txt";
    double floor = 0;
    double total = 0;
    double bytes = 0;
    for (auto _ : state) {
        floor += floorSeconds(g_data->dbPath, floorOut);
        const auto start = Clock::now();
        exportTo(out);
        const double took = seconds(Clock::now() - start);
        state.SetIterationTime(took);
        total += took;
        bytes = static_cast<double>(fs::file_size(out));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_s"] = floor / n;
    state.counters["ratio"] = total / floor;
    state.counters["rows"] = shownList().rowCount();
    state.counters["MB_per_s"] = bytes / (1024.0 * 1024.0) / (total / n);
    memoryCounters(state);
}

void BM_TabExport(benchmark::State& state)
{
    runExport(state, [](const std::string& path) {
        std::string error;
        if (!exports::writeTabFile(path, ListSource(shownList()), &error))
            std::fprintf(stderr, "tab export: %s\n", error.c_str());
    });
}

void BM_KwicExport(benchmark::State& state, bool stripTags)
{
    runExport(state, [stripTags](const std::string& path) {
        QuietHost host;
        kwic::Options options;
        options.stripTags = stripTags;
        options.separator = "\\^";
        kwic::Builder builder(g_data->db.get(), options, host);
        std::string error;
        if (!kwic::writeExportFile(path, builder, ListSource(shownList()), &error))
            std::fprintf(stderr, "KWIC export: %s\n", error.c_str());
    });
}

// Operations > Get All KWICs: every row's block into the KWIC area, all of
// it UI-thread work.
void BM_GetAllKwics(benchmark::State& state)
{
    if (shownList().rowCount() != kRows)
        fillList();
    TextArea area;
    area.resize(984, 254);
    area.show();
    QuietHost host;
    for (auto _ : state) {
        area.setText(QString());
        kwic::Builder builder(g_data->db.get(), {}, host);
        std::string blocks;
        builder.forAllRows(ListSource(shownList()), [&](std::int64_t row, const std::string& block) {
            if (row > 0)
                blocks += '\r';
            blocks += block;
        });
        myModule::appendToTextEdit(blocks, &area);
        area.grab();
    }
    state.counters["rows"] = shownList().rowCount();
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
    std::fprintf(stderr, "generated %d rows in %.1f s (%.0f MB)\n", kRows, seconds(Clock::now() - start),
                 static_cast<double>(fs::file_size(data.dbPath)) / (1024.0 * 1024.0));

    benchmark::RegisterBenchmark("list/select_all", BM_ListSelectAll)->Unit(benchmark::kMillisecond)->Iterations(3);
    for (const char* entry : {"match", "textname", "genre", "author", "textname by match", "genre by match"})
        benchmark::RegisterBenchmark((std::string("report/") + entry).c_str(), BM_Report, std::string(entry))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    benchmark::RegisterBenchmark("export/tab", BM_TabExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("export/kwic", BM_KwicExport, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RegisterBenchmark("export/kwic_without_tags", BM_KwicExport, true)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("kwic/get_all", BM_GetAllKwics)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_data = nullptr;
    return 0;
}
