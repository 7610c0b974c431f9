// "Send All Data to Excel" through the program as a process of its own: the
// desktop's opener (xdg-open, looked up on PATH) is left running at Quit,
// and the data file it was given, or that a failure names, outlives the
// program.

#include "common/patience.h"
#include "e2e/harness.h"

#include "common/processes.h"

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testSupport::processRuns;
using testSupport::readFile;

// The expression the program searches for, and the table it shows for it.
constexpr const char* kPattern = "cat";
constexpr const char* kTable = "_rowid\ttextname\tmatch\tposttext\tpretext\t\n1\ta.txt\t cat \tsat\tthe\t\n";

// Puts PATH back when the test ends.
class PathFor {
public:
    explicit PathFor(const std::string& path) : m_old(qgetenv("PATH")) { qputenv("PATH", path.c_str()); }
    ~PathFor() { qputenv("PATH", m_old); }
    PathFor(const PathFor&) = delete;
    PathFor& operator=(const PathFor&) = delete;

private:
    QByteArray m_old;
};

// Sets an environment variable for the programs a test starts, and puts
// back what was there when the test ends.
class VariableFor {
public:
    VariableFor(const char* name, const std::string& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)),
        m_old(qgetenv(name))
    {
        qputenv(name, value.c_str());
    }
    ~VariableFor()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    VariableFor(const VariableFor&) = delete;
    VariableFor& operator=(const VariableFor&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The program, its search of a one-file corpus done and its results window
// shown, with what it has printed so far.
class HandOffProgram : public e2e::ProgramProcess {
public:
    explicit HandOffProgram(const e2e::Corpus& corpus)
        : e2e::ProgramProcess(TAVELIN_E2E_PROGRAM, {QString::fromStdString(corpus.path()), kPattern},
                              corpus.path() + "-tmp")
    {
    }

    // Waits until the program has printed a line that starts with prefix;
    // the rest of that line, or nothing.
    std::optional<std::string> waitForLine(const std::string& prefix, int timeoutMs = testSupport::kEventWaitMs)
    {
        std::optional<std::string> found;
        (void)QTest::qWaitFor(
            [&] {
                m_said += process().readAllStandardOutput().toStdString();
                std::size_t at = 0;
                while ((at = m_said.find(prefix, at)) != std::string::npos) {
                    if (at == 0 || m_said[at - 1] == '\n') {
                        const std::size_t end = m_said.find('\n', at);
                        if (end != std::string::npos) {
                            found = m_said.substr(at + prefix.size(), end - at - prefix.size());
                            return true;
                        }
                    }
                    ++at;
                }
                return process().state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }

    const std::string& said() const { return m_said; }

    // File > Quit; true when the program then ended normally in time.
    bool quit(int timeoutMs)
    {
        process().write("quit\n");
        return process().waitForFinished(timeoutMs) && process().exitStatus() == QProcess::NormalExit
            && process().exitCode() == 0;
    }

private:
    std::string m_said;
};

// On a desktop xdg-open does not know, the opener runs the program itself
// and returns only when the user closes it: here an xdg-open, first on PATH
// for the life of the test, that notes its pid and the file it was given
// and then stays.
struct StayingOpener {
    explicit StayingOpener(const e2e::Corpus& corpus)
        : note(corpus.path() + "-opened"), bin(corpus.path() + "-bin"), path(writeScript(bin, note))
    {
    }

    const std::string note;
    const std::string bin;
    const PathFor path;

private:
    static std::string writeScript(const std::string& bin, const std::string& note)
    {
        testSupport::writeFile(bin + "/xdg-open",
                               "#!/bin/sh\nprintf '%s\\n%s\\n' \"$$\" \"$1\" > '" + note + "'\nexec sleep 600\n");
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        return bin + ":" + qgetenv("PATH").toStdString();
    }
};

// Waits for the opener's note: its pid, then the file it was given, each on
// a line.
std::optional<std::pair<pid_t, std::string>> waitForOpener(const std::string& note)
{
    std::string text;
    (void)QTest::qWaitFor(
        [&] {
            text = readFile(note);
            return std::count(text.begin(), text.end(), '\n') >= 2;
        },
        testSupport::kEventWaitMs);
    const std::size_t first = text.find('\n');
    if (first == std::string::npos || text.find('\n', first + 1) == std::string::npos)
        return std::nullopt;
    return std::make_pair(static_cast<pid_t>(std::stol(text.substr(0, first))),
                          text.substr(first + 1, text.find('\n', first + 1) - first - 1));
}

// On a desktop xdg-open does not know, it runs the spreadsheet itself and
// returns only when the user closes it: here an opener that stays. Quit
// neither waits for it nor kills it, and the file it was given stays.
TEST(SpreadsheetHandOff, AnOpenerThatStaysIsNeitherKilledNorWaitedForAtQuit)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "the cat sat\n");
    const StayingOpener stays(corpus);

    HandOffProgram program(corpus);
    ASSERT_TRUE(program.waitForLine("shown wnd_results")) << program.said();
    program.process().write("excel\n");
    const auto opener = waitForOpener(stays.note);
    ASSERT_TRUE(opener) << program.said();
    const auto [pid, dataPath] = *opener;
    ASSERT_TRUE(processRuns(pid));

    // The test allows a busy machine plenty; the opener sleeps far longer.
    const bool ended = program.quit(testSupport::kEventWaitMs);
    const bool openerRuns = processRuns(pid);
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(ended) << "Quit waited for the opener";
    EXPECT_TRUE(openerRuns) << "Quit killed the opener";
    EXPECT_EQ(std::filesystem::path(dataPath).parent_path(), std::filesystem::path(program.tmp()));
    EXPECT_EQ(readFile(dataPath), kTable);
    struct stat st {};
    ASSERT_EQ(::stat(dataPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// No opener at all: the message says so and where the data is, and the
// file it names is there after Quit.
TEST(SpreadsheetHandOff, TheFileAFailedStartNamesIsThereAfterQuit)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "the cat sat\n");
    // Only perl on PATH, which the search needs: no xdg-open.
    const std::string bin = corpus.path() + "-bin";
    std::filesystem::create_directories(bin);
    QProcess which;
    which.start("/bin/sh", {"-c", "command -v perl"});
    ASSERT_TRUE(which.waitForFinished(testSupport::kEventWaitMs));
    const std::string perl = which.readAllStandardOutput().trimmed().toStdString();
    ASSERT_FALSE(perl.empty());
    std::filesystem::create_symlink(perl, bin + "/perl");
    const PathFor path(bin);

    HandOffProgram program(corpus);
    ASSERT_TRUE(program.waitForLine("shown wnd_results")) << program.said();
    program.process().write("excel\n");
    const std::optional<std::string> said =
        program.waitForLine("message: Could not open the data with a spreadsheet program: ");
    ASSERT_TRUE(said) << program.said();
    const std::string where = "xdg-open is not available on this system. The data is in ";
    ASSERT_EQ(said->rfind(where, 0), 0u) << *said;
    const std::string dataPath = said->substr(where.size());

    ASSERT_TRUE(program.quit(testSupport::kEventWaitMs)) << program.said();
    EXPECT_EQ(std::filesystem::path(dataPath).parent_path(), std::filesystem::path(program.tmp()));
    EXPECT_EQ(readFile(dataPath), kTable);
}

} // namespace

// The browser the help opener starts shows the page, and follows its links,
// long after the program has gone: Quit removes the program's temporary
// folder, never the help pages.
TEST(HelpPagesHandOff, APageOpenedStaysWithItsStylesheetAfterQuit)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "the cat sat\n");
    const StayingOpener stays(corpus);

    HandOffProgram program(corpus);
    ASSERT_TRUE(program.waitForLine("shown wnd_results")) << program.said();
    // The program's temporary folder, the one made afresh at its launch.
    const std::string userFolder = "tavelin-" + std::to_string(::getuid());
    std::vector<std::filesystem::path> temporary;
    for (const auto& entry : std::filesystem::directory_iterator(program.tmp()))
        if (entry.path().filename().string().rfind("tavelin-", 0) == 0 && entry.path().filename() != userFolder)
            temporary.push_back(entry.path());
    ASSERT_EQ(temporary.size(), 1u);
    program.process().write("help\n");
    const auto opener = waitForOpener(stays.note);
    ASSERT_TRUE(opener) << program.said();
    const auto [pid, page] = *opener;

    const bool ended = program.quit(testSupport::kEventWaitMs);
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(ended) << program.said();
    EXPECT_FALSE(std::filesystem::exists(temporary.front())) << "Quit removes the temporary folder";
    const std::filesystem::path shown(page);
    EXPECT_EQ(shown.filename(), "index.html");
    EXPECT_EQ(shown.parent_path().parent_path().parent_path(), std::filesystem::path(program.tmp()) / userFolder);
    EXPECT_NE(readFile(shown).find("<link rel=\"stylesheet\" href=\"style.css\">"), std::string::npos) << page;
    EXPECT_FALSE(readFile(shown.parent_path() / "style.css").empty());
}

// Without a browser the desktop's opener starts, finds nothing to show the
// page with and ends with a failure (xdg-open's status 3): the user reads
// that the help could not be shown and where the page is, instead of
// seeing nothing happen.
TEST(HelpPagesHandOff, AnOpenerThatEndsInFailureIsToldWithWhereThePageIs)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "the cat sat\n");
    const std::string bin = corpus.path() + "-bin";
    testSupport::writeFile(bin + "/xdg-open", "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const PathFor path(bin + ":" + qgetenv("PATH").toStdString());

    HandOffProgram program(corpus);
    ASSERT_TRUE(program.waitForLine("shown wnd_results")) << program.said();
    program.process().write("help\n");
    const std::optional<std::string> said = program.waitForLine("message: Could not show the help page: ");
    ASSERT_TRUE(said) << program.said();
    const std::string where = "xdg-open ended with exit status 3. The page is in ";
    ASSERT_EQ(said->rfind(where, 0), 0u) << *said;
    const std::filesystem::path page = said->substr(where.size());
    EXPECT_EQ(page.filename(), "index.html");
    EXPECT_EQ(page.parent_path().parent_path().parent_path(),
              std::filesystem::path(program.tmp()) / ("tavelin-" + std::to_string(::getuid())));
    EXPECT_NE(readFile(page).find("<link rel=\"stylesheet\" href=\"style.css\">"), std::string::npos) << page;
    ASSERT_TRUE(program.quit(testSupport::kEventWaitMs)) << program.said();
}

// The user's help folder "tavelin-<uid>" may have been made by someone
// else, who alone can remove it: the pages then go to a fresh private
// folder of this user and are opened from there, and the other user's
// folder is left as it is.
TEST(HelpPagesHandOff, AHelpFolderOfAnotherUserGivesWayToAFreshPrivateFolder)
{
    ASSERT_EQ(::geteuid(), 0u) << "making a folder of another user takes root";
    const struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    e2e::Corpus corpus;
    corpus.write("a.txt", "the cat sat\n");
    const StayingOpener stays(corpus);
    // The instance lock lives in the runtime folder, so the program starts.
    const std::string runtime = corpus.path() + "-runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const VariableFor runtimeFolder("XDG_RUNTIME_DIR", runtime);
    const std::string tmp = corpus.path() + "-tmp";
    const std::filesystem::path theirs = std::filesystem::path(tmp) / ("tavelin-" + std::to_string(::getuid()));
    std::filesystem::create_directories(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0700), 0);

    HandOffProgram program(corpus);
    ASSERT_EQ(program.tmp(), tmp);
    ASSERT_TRUE(program.waitForLine("shown wnd_results")) << program.said();
    program.process().write("help\n");
    const auto opener = waitForOpener(stays.note);
    ASSERT_TRUE(opener) << program.said();
    const auto [pid, page] = *opener;
    ::kill(pid, SIGKILL);
    EXPECT_EQ(program.said().find("message: "), std::string::npos) << program.said();

    const std::filesystem::path shown(page);
    EXPECT_EQ(shown.filename(), "index.html");
    const std::filesystem::path fresh = shown.parent_path().parent_path().parent_path();
    EXPECT_EQ(fresh.parent_path(), std::filesystem::path(tmp)) << page;
    EXPECT_NE(fresh, theirs) << page;
    struct stat st {};
    ASSERT_EQ(::lstat(fresh.c_str(), &st), 0) << fresh;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_NE(readFile(shown).find("<link rel=\"stylesheet\" href=\"style.css\">"), std::string::npos) << page;
    EXPECT_FALSE(readFile(shown.parent_path() / "style.css").empty());
    ASSERT_TRUE(program.quit(testSupport::kEventWaitMs)) << program.said();
    EXPECT_TRUE(std::filesystem::exists(shown)) << "the pages outlive the program";

    ASSERT_EQ(::lstat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(theirs));
}
