// The program on a real X server with few descriptors to open (as under a
// small "ulimit -n"): a search loads every row or stops before its first
// file naming the shortage, and the windows never freeze.
#include "common/patience.h"
#include "core/database.h"
#include "core/dbmodule.h"
#include "e2e/harness.h"
#include "x11/xsession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>

namespace {

// The program with the X display of the tests and a limit of descriptors,
// its standard output in a file (what it said so far).
class LimitedProgram {
public:
    LimitedProgram(const QStringList& arguments, const std::string& tmp, rlim_t descriptors) : m_tmp(tmp)
    {
        std::filesystem::create_directories(m_tmp);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QString::fromStdString(m_tmp));
        env.insert("QT_QPA_PLATFORM", "xcb");
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QString::fromStdString(m_tmp + "/said.txt"));
        m_process.setChildProcessModifier([descriptors] {
            const rlimit limit{descriptors, descriptors};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(3);
        });
        m_process.start(TAVELIN_E2E_PROGRAM, arguments);
    }
    ~LimitedProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(testSupport::kEventWaitMs);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_tmp, ec);
    }
    LimitedProgram(const LimitedProgram&) = delete;
    LimitedProgram& operator=(const LimitedProgram&) = delete;

    QProcess& process() { return m_process; }

    QByteArray said() const
    {
        std::ifstream in(m_tmp + "/said.txt", std::ios::binary);
        return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    std::string privateFolder() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_tmp))
            if (std::filesystem::exists(entry.path() / "db_searchlog"))
                return entry.path().string();
        return {};
    }

private:
    std::string m_tmp;
    QProcess m_process;
};

std::string countOf(const std::string& database, const std::string& sql)
{
    std::shared_ptr<Database> db = Database::open(database);
    if (!db)
        return "no database";
    std::optional<RecordSet> rows = dbModule::query(*db, sql);
    return rows && !rows->rows.empty() ? rows->rows[0][0] : "no table";
}

TEST(DescriptorLimits, SearchesUnderATightDescriptorLimitLoadEveryRowOrStopBeforeTheirFirstFile)
{
    constexpr int kFiles = 40;
    constexpr int kLinesPerFile = 50;
    constexpr int kSearches = 8;
    e2e::Corpus corpus("descriptor-limit corpus");
    std::string text;
    for (int i = 0; i < kLinesPerFile; ++i)
        text += "the cat sat on the mat\n";
    corpus.writeNumbered(kFiles, 10, text);

    // From a few more than the program needs for its windows alone to room
    // for several children at once; each search leaves its results window,
    // and its database, open, so fewer are left for the next one.
    for (const rlim_t limit : {24, 30, 36, 44, 56}) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        LimitedProgram program({QString::fromStdString(corpus.path()), "cat"},
                               corpus.path() + "-" + std::to_string(limit) + "-tmp", limit);
        ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
        std::string outcomes;
        for (int search = 0; search < kSearches; ++search) {
            SCOPED_TRACE("search " + std::to_string(search + 1));
            const auto shownCount = [&] { return program.said().count("shown wnd_results"); };
            const auto stopped = [&] { return program.said().contains("message: The search stopped"); };
            const auto ended = [&] {
                return shownCount() > search || stopped() || program.process().state() == QProcess::NotRunning;
            };
            ASSERT_TRUE(QTest::qWaitFor(ended, testSupport::kEventWaitMs))
                << "the windows froze: neither results nor a stop: " << program.said().toStdString();
            ASSERT_EQ(program.process().state(), QProcess::Running)
                << program.said().toStdString() << program.process().readAllStandardError().toStdString();
            const std::string folder = program.privateFolder();
            ASSERT_FALSE(folder.empty());
            if (!stopped()) {
                outcomes += " rows";
                EXPECT_EQ(countOf(folder + "/db_", "select count(*) from table1"),
                          std::to_string(kFiles * kLinesPerFile));
                EXPECT_EQ(countOf(folder + "/db_", "select count(*) from table2"), std::to_string(kFiles));
                EXPECT_FALSE(program.said().contains("message: ")) << program.said().toStdString();
                program.process().write("search\n");
                continue;
            }
            outcomes += " stop";
            EXPECT_TRUE(program.said().contains("too few file descriptors")
                        || program.said().contains("Too many open files"))
                << "the stop does not name the shortage: " << program.said().toStdString();
            const std::string files = countOf(folder + "/db_", "select count(*) from table2");
            EXPECT_TRUE(files == "0" || files == "no table" || files == "no database")
                << files << " files loaded before the stop: " << program.said().toStdString();
            // Nothing was searched, and the words say so: no results to
            // call incomplete.
            EXPECT_TRUE(program.said().contains("No file was searched.")) << program.said().toStdString();
            EXPECT_FALSE(program.said().contains("incomplete")) << program.said().toStdString();
            // Once its box is answered the run ends without a log row,
            // which would say that nothing in the corpus matched: the log
            // holds the searches that showed their rows.
            program.process().write("ok\n");
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return program.said().contains("answered\n"); }, testSupport::kEventWaitMs))
                << program.said().toStdString();
            EXPECT_EQ(countOf(folder + "/db_searchlog", "select count(*) from log"), std::to_string(search));
            // Every later search would stop alike.
            break;
        }
        std::printf("[ measured ] ulimit -n %d:%s\n", static_cast<int>(limit), outcomes.c_str());
        // The windows still answer: Quit ends the program.
        program.process().write("quit\n");
        ASSERT_TRUE(program.process().waitForFinished(testSupport::kEventWaitMs))
            << "the program froze: " << program.said().toStdString();
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process().exitCode(), 0);
    }
}

} // namespace
