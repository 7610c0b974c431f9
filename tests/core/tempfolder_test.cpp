// The private temporary folder: made fresh for each launch, never taken
// over from what stood in the temporary directory before, removed at the
// end; files inside are made anew, never written through a link; the
// single-instance lock lives apart from it.

#include "common/scratchfolder.h"
#include "core/process.h"
#include "core/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testSupport::readFile;

namespace {

unsigned entryMode(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tavelin-tempfolder-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(m_root / "other", fs::perms::owner_all, ec);
        fs::remove_all(m_root, ec);
    }

    // The folder that earlier versions reused; here planted by "another
    // user": open to everyone, holding a link to the victim's file as the
    // output file and a writable script that leaves a marker when run.
    fs::path plantOldFolder()
    {
        const fs::path old = m_root / ("tavelin-" + std::to_string(getuid()));
        fs::create_directory(old);
        chmod(old.c_str(), 0777);
        std::ofstream(m_root / "victim.txt") << "the victim's data";
        fs::create_symlink(m_root / "victim.txt", old / "search_output.txt");
        std::ofstream(old / "search_file.pl") << "open my $m, '>', '" << (m_root / "marker").string() << "';\n";
        chmod((old / "search_file.pl").c_str(), 0777);
        return old;
    }

    fs::path m_root;
};

} // namespace

TEST_F(TempFolderTest, EachCallMakesANewPrivateFolderAndLeavesAPlantedOneAlone)
{
    const fs::path old = plantOldFolder();
    std::string error = "stale";
    // A trailing slash on the root is the same root.
    const std::string first = tempFolder::privateFolderIn(m_root.string() + "/", &error);
    const std::string second = tempFolder::privateFolderIn(m_root.string(), &error);
    ASSERT_FALSE(first.empty()) << error;
    EXPECT_EQ(error, "");
    for (const std::string& folder : {first, second}) {
        EXPECT_EQ(fs::path(folder).parent_path(), m_root);
        EXPECT_NE(fs::path(folder), old);
        EXPECT_EQ(entryMode(folder), 0700u) << folder;
        EXPECT_TRUE(fs::is_empty(folder)) << folder;
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(entryMode(old.string()), 0777u) << "a folder found there is neither repaired nor used";
    EXPECT_EQ(readFile(m_root / "victim.txt"), "the victim's data");
}

TEST_F(TempFolderTest, ARootThatCannotHoldTheFolderIsReported)
{
    std::string error;
    const std::string root = (m_root / "no such root").string();
    EXPECT_EQ(tempFolder::privateFolderIn(root, &error), "");
    EXPECT_EQ(error.rfind("Cannot create a temporary folder in " + root + ": ", 0), 0u) << error;
}

// One launch of the program, played by this test program run again with
// only the next test: its folder is reported to the parent, which checks
// that the launch neither used the planted folder nor left its own behind.
TEST_F(TempFolderTest, ALaunchUsesAFolderOfItsOwnAndRemovesItAtTheEnd)
{
    const fs::path old = plantOldFolder();
    const fs::path report = m_root / "report.txt";
    ProcessResult launch;
    {
        const ScopedEnv tmpdir("TMPDIR", m_root.c_str());
        const ScopedEnv reportTo("TAVELIN_TEST_REPORT_FOLDER", report.c_str());
        launch = runProcess({fs::read_symlink("/proc/self/exe").string(),
                             "--gtest_filter=TempFolderTest.TheLaunchFolderIsPrivateAndItsFilesAreMadeAnew"});
    }
    ASSERT_TRUE(launch.succeeded()) << launch.out << launch.err;
    const std::string used = readFile(report);
    ASSERT_FALSE(used.empty()) << launch.out;
    EXPECT_EQ(fs::path(used).parent_path(), m_root);
    EXPECT_NE(fs::path(used), old);
    EXPECT_FALSE(fs::exists(used)) << "the launch's folder is removed when it ends";
    EXPECT_EQ(readFile(m_root / "victim.txt"), "the victim's data");
    EXPECT_FALSE(fs::exists(m_root / "marker"));
    EXPECT_EQ(entryMode(old.string()), 0777u);
}

TEST_F(TempFolderTest, TheLaunchFolderIsPrivateAndItsFilesAreMadeAnew)
{
    std::string error = "stale";
    const std::string folder = tempFolder::path(&error);
    ASSERT_FALSE(folder.empty()) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(tempFolder::path(), folder) << "one folder for the whole launch";
    EXPECT_EQ(entryMode(folder), 0700u);
    EXPECT_EQ(tempFolder::file("db_"), folder + "/db_");
    const char* tmpdir = std::getenv("TMPDIR");
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(tmpdir && *tmpdir ? tmpdir : "/tmp"));

    // A link that got inside (it cannot, short of this user's doing) is
    // replaced, not written through.
    std::ofstream(m_root / "target.txt") << "kept";
    const std::string name = "linked-" + std::to_string(getpid()) + ".txt";
    fs::remove(tempFolder::file(name));
    fs::create_symlink(m_root / "target.txt", tempFolder::file(name));
    ASSERT_TRUE(tempFolder::writeFile(name, "new text", &error)) << error;
    EXPECT_EQ(readFile(m_root / "target.txt"), "kept");
    EXPECT_FALSE(fs::is_symlink(tempFolder::file(name)));
    EXPECT_EQ(readFile(tempFolder::file(name)), "new text");
    EXPECT_EQ(entryMode(tempFolder::file(name)), 0600u);
    ASSERT_TRUE(tempFolder::writeFile(name, "", &error)) << error;
    EXPECT_EQ(readFile(tempFolder::file(name)), "");
    fs::remove(tempFolder::file(name));

    if (const char* report = std::getenv("TAVELIN_TEST_REPORT_FOLDER"))
        std::ofstream(report) << folder;
}

TEST_F(TempFolderTest, TheInstanceLockLivesApartInAFolderThatIsChecked)
{
    const fs::path runtime = m_root / "runtime";
    fs::create_directory(runtime);
    chmod(runtime.c_str(), 0700);
    const ScopedEnv tmpdir("TMPDIR", m_root.c_str());
    std::string error;
    {
        const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
        EXPECT_EQ(tempFolder::lockFolder(&error), runtime.string()) << error;
    }
    const std::string fallback = (m_root / ("tavelin-" + std::to_string(getuid()))).string();
    struct Case {
        const char* what;
        const char* runtimeDir; // XDG_RUNTIME_DIR, or nullptr: unset
        unsigned fallbackMode;  // 0: no fallback folder before
        std::string expected;   // empty: refused
    } cases[] = {
        {"no runtime folder, no fallback yet", nullptr, 0, fallback},
        {"a relative runtime folder", "runtime", 0, fallback},
        {"the fallback made by this user", nullptr, 0700, fallback},
        {"a fallback open to everyone", nullptr, 0777, ""},
        {"a runtime folder open to everyone", "OPEN", 0777, ""},
    };
    const fs::path open = m_root / "open";
    fs::create_directory(open);
    chmod(open.c_str(), 0777);
    for (const Case& c : cases) {
        fs::remove_all(fallback);
        if (c.fallbackMode) {
            fs::create_directory(fallback);
            chmod(fallback.c_str(), c.fallbackMode);
        }
        const std::string runtimeDir = c.runtimeDir && std::string(c.runtimeDir) == "OPEN" ? open.string()
            : c.runtimeDir ? std::string(c.runtimeDir) : std::string();
        const ScopedEnv xdg("XDG_RUNTIME_DIR", c.runtimeDir ? runtimeDir.c_str() : nullptr);
        error.clear();
        EXPECT_EQ(tempFolder::lockFolder(&error), c.expected) << c.what << ": " << error;
        if (c.expected.empty()) {
            EXPECT_EQ(error, "The lock folder " + fallback + " is not a private folder of this user.") << c.what;
        }
        if (c.fallbackMode) {
            EXPECT_EQ(entryMode(fallback), c.fallbackMode) << c.what << ": never repaired";
        }
    }

    // The lock is taken once; another process is refused.
    fs::remove_all(fallback);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
    ASSERT_TRUE(tempFolder::lockForThisInstance(&error)) << error;
    const ProcessResult second = runProcess(
        {"perl", "-e", "use Fcntl ':flock'; open my $f, '>>', $ARGV[0] or die; exit(flock($f, LOCK_EX|LOCK_NB) ? 0 : 7)",
         (runtime / "tavelin.lock").string()});
    EXPECT_EQ(second.exitStatus, 7);
    EXPECT_NE(tempFolder::path().rfind(runtime.string(), 0), 0u) << "the lock is not in the temporary folder";
}

// The user's own folder beside the temporary folders, which the help pages
// and the instance lock share: made private when missing, used while it is
// a private folder of this user, never repaired; what another user put
// under its name is told apart, since only that user can remove it.
TEST_F(TempFolderTest, TheUserFolderIsUsedOnlyWhileItIsAPrivateFolderOfThisUser)
{
    using State = tempFolder::UserFolder::State;
    const ScopedEnv tmpdir("TMPDIR", m_root.c_str());
    const fs::path folder = m_root / ("tavelin-" + std::to_string(getuid()));
    const fs::path elsewhere = m_root / "elsewhere";
    fs::create_directory(elsewhere);
    chmod(elsewhere.c_str(), 0700);
    const struct passwd* nobody = getpwnam("nobody");
    const bool asRoot = geteuid() == 0 && nobody;
    struct Case {
        const char* what;
        std::function<void()> plant; // what stands under the name before
        State expected;
        unsigned modeAfter; // of what stands there afterwards (lstat)
        bool root = false;  // needs root, to be someone else
    };
    const auto giveAway = [&] { ASSERT_EQ(lchown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0); };
    const Case cases[] = {
        {"missing: made private", [] {}, State::usable, 0700},
        {"a private folder of this user", [&] { fs::create_directory(folder); chmod(folder.c_str(), 0700); },
         State::usable, 0700},
        {"a folder of this user others may enter", [&] { fs::create_directory(folder); chmod(folder.c_str(), 0755); },
         State::notPrivate, 0755},
        {"a link of this user to a private folder", [&] { fs::create_directory_symlink(elsewhere, folder); },
         State::notPrivate, 0777},
        {"a file of this user", [&] { std::ofstream(folder) << "x"; chmod(folder.c_str(), 0600); },
         State::notPrivate, 0600},
        {"a private folder of another user",
         [&] { fs::create_directory(folder); chmod(folder.c_str(), 0700); giveAway(); }, State::someoneElses, 0700,
         true},
        {"a link of another user to a private folder of this user",
         [&] { fs::create_directory_symlink(elsewhere, folder); giveAway(); }, State::someoneElses, 0777, true},
    };
    for (const Case& c : cases) {
        if (c.root && !asRoot)
            continue;
        fs::remove_all(folder);
        c.plant();
        const tempFolder::UserFolder found = tempFolder::userFolder();
        EXPECT_EQ(found.path, folder.string()) << c.what;
        EXPECT_EQ(found.state, c.expected) << c.what;
        EXPECT_EQ(entryMode(folder.string()), c.modeAfter) << c.what << ": never repaired";
        EXPECT_EQ(found.fd.get() >= 0, c.expected == State::usable) << c.what;
        if (c.expected == State::usable) {
            struct stat held {};
            struct stat named {};
            ASSERT_EQ(fstat(found.fd.get(), &held), 0);
            ASSERT_EQ(lstat(folder.c_str(), &named), 0);
            EXPECT_EQ(held.st_ino, named.st_ino) << c.what << ": the descriptor is on the folder checked";
        }
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));

    const ScopedEnv missing("TMPDIR", (m_root / "no such root").c_str());
    const tempFolder::UserFolder none = tempFolder::userFolder();
    EXPECT_EQ(none.state, State::cannotCreate);
    EXPECT_EQ(none.errorNumber, ENOENT);
    EXPECT_EQ(none.fd.get(), -1);
}
