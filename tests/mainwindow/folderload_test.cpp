/*
 * Runs folderLoad::run against a RecordingHost that logs each host call and keeps what it was
 * given, so the tests can check both the order of calls and their values. Each load writes the
 * embedded "getheaders" script template to a scratch path, and the perl script reads the first
 * eight lines of each file in the corpus folder to collect ">>name:" tags in order of first
 * appearance. Failures reach the host as one put line followed by closeProgress. Separate tests
 * cover timing on a huge one-line file, files that cannot be read (dropping root to "nobody" in a
 * forked child), folder names with shell syntax, and thousands of files.
 */
#include "mainwindow/folderload.h"

#include "core/process.h"
#include "engine/embeddedscripts.h"
#include "common/scratchfolder.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Logs every host call by name in order and keeps the last value each setter got, for comparison
// after run returns.
class RecordingHost : public FolderLoadHost {
public:
    void showProgress() override { calls.push_back("showProgress"); }
    void closeProgress() override { calls.push_back("closeProgress"); }
    void setCorpusFolder(const std::string& folder) override
    {
        calls.push_back("setCorpusFolder");
        this->folder = folder;
    }
    void setHeaders(const std::string& h) override
    {
        calls.push_back("setHeaders");
        header_str = h;
    }
    void setFiles(const std::vector<std::string>& n) override
    {
        calls.push_back("setFiles");
        names = n;
    }
    void put(const std::string& text) override
    {
        calls.push_back("put");
        lines.push_back(text);
    }

    std::vector<std::string> calls;
    std::string folder;
    // Starts as "unset" so a test can tell that setHeaders was never called apart from a call with
    // an empty string.
    std::string header_str = "unset";
    std::vector<std::string> names;
    std::vector<std::string> lines;
};

// Each test gets its own script folder and corpus folder, so script files and corpus files never
// mix.
class FolderLoadTest : public ::testing::Test {
protected:
    // Builds the usual inputs for a folder and returns the host by value once run has finished.
    RecordingHost load(const std::string& folder)
    {
        FolderLoadInputs in;
        in.f = folder;
        in.scriptTemplate = engine::scriptTemplate("getheaders");
        in.scriptPath = scripts.file("getheaders.pl");
        RecordingHost host;
        folderLoad::run(in, host);
        return host;
    }
    std::string headersOf(const std::string& folder)
    {
        RecordingHost host = load(folder);
        // gtest streams the message only when the check fails, so front() is read only when lines
        // holds at least one entry.
        EXPECT_TRUE(host.lines.empty()) << host.lines.front();
        return host.header_str;
    }

    testSupport::ScratchFolder scripts;
    testSupport::ScratchFolder corpus;
};

} // namespace

TEST_F(FolderLoadTest, TemplateIsCarriedByTheProgram)
{
    ASSERT_FALSE(engine::scriptTemplate("getheaders").empty());
}

// No folder is set in the inputs, which run treats as a cancelled dialog: no host call at all, and
// the script file is never written.
TEST_F(FolderLoadTest, CancelledDialogChangesNothing)
{
    FolderLoadInputs in;
    in.scriptTemplate = engine::scriptTemplate("getheaders");
    in.scriptPath = scripts.file("getheaders.pl");
    RecordingHost host;
    folderLoad::run(in, host);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(in.scriptPath));
}

TEST_F(FolderLoadTest, LoadsInOrderAndWritesTheScriptWithLfEnds)
{
    corpus.write("a.txt", ">>title: One\nbody\n");
    corpus.write("b.txt", "no headers\n");
    RecordingHost host = load(corpus.path());
    // The progress window opens first and closes last, and the corpus folder is recorded before
    // the headers and the file list.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"showProgress", "setCorpusFolder", "setHeaders", "setFiles",
                                                    "closeProgress"}));
    EXPECT_EQ(host.folder, corpus.path());
    EXPECT_EQ(host.header_str, ">>title:");
    EXPECT_EQ(host.names, (std::vector<std::string>{"a.txt", "b.txt"}));

    // Read in binary mode so that any CR the writer left would show up.
    std::ifstream script(scripts.file("getheaders.pl"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text, engine::scriptTemplate("getheaders"));
}

TEST_F(FolderLoadTest, HeaderTagsFollowFirstOccurrence)
{
    // Files are read in byte order of their names: A, a, b.
    corpus.write("b.txt", ">>year: 2001\n>>title: B\n>>extra: e\n");
    corpus.write("a.txt", ">>title: A\n>>year: 2000\n");
    corpus.write("A.txt", ">>Title: upper\n");
    // Tags are case-sensitive and kept in order of first appearance: A.txt gives ">>Title:", a.txt
    // adds ">>title:" and ">>year:", and b.txt adds only ">>extra:", since its other two tags were
    // already seen.
    EXPECT_EQ(headersOf(corpus.path()), ">>Title: >>title: >>year: >>extra:");
}

TEST_F(FolderLoadTest, OnlyTheFirstEightLinesAreRead)
{
    corpus.write("a.txt", "1\n2\n3\n4\n5\n6\n7\n>>eighth: x\n>>ninth: y\n");
    EXPECT_EQ(headersOf(corpus.path()), ">>eighth:");
}

TEST_F(FolderLoadTest, TagsAnywhereOnALineButNotWithBlanksInTheName)
{
    // A tag needs a non-empty name without blanks and a closing colon; it may stand anywhere on a
    // line, and two tags may touch.
    const struct {
        const char* text;
        const char* header_str;
    } cases[] = {
        {">>a: 1 >>b: 2\n", ">>a: >>b:"},
        {"text >>mid: 1\n", ">>mid:"},
        {">>field name: x\n", ""},
        {">>nocolon\n", ""},
        {">>: empty name\n", ""},
        {">>x:>>y:\n", ">>x: >>y:"},
        {"no headers at all\n", ""},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so tags from one case do not carry into the next.
        testSupport::ScratchFolder one;
        std::ofstream(one.file("f.txt"), std::ios::binary) << c.text;
        EXPECT_EQ(headersOf(one.path()), c.header_str) << c.text;
    }
}

TEST_F(FolderLoadTest, OldMacLineEndsEndLines)
{
    corpus.write("mac.txt", ">>title: T\r>>year: 1990\r1\r2\r3\r4\r5\r6\r>>late: x\r");
    corpus.write("dos.txt", ">>genre: g\r\nbody\r\n");
    EXPECT_EQ(headersOf(corpus.path()), ">>genre: >>title: >>year:");
}

namespace {

// Processor time (user and system) of the children waited for so far: a
// measure of their work that other processes on a busy machine leave alone.
double childrenProcessorSeconds()
{
    // RUSAGE_CHILDREN counts only children that have been waited for, so each reading is taken
    // after run or runProcess has returned.
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

TEST_F(FolderLoadTest, AFileWithoutLineEndsIsReadInTimeGrowingWithItsSize)
{
    // Its one line is read whole. Counting the line ends of everything read
    // so far after every block took about 57 times the processor time of
    // perl reading the file once and finding its line ends in one pass;
    // counting each block once takes about 3 times as much. Measured against
    // that reading, right after, since a busy machine stretches processor
    // time too, and both runs alike.
    const std::string file = corpus.file("one-line.txt");
    {
        std::ofstream big(file, std::ios::binary);
        big << ">>title: x";
        const std::string block(1 << 20, 'w');
        for (int i = 0; i < 40; ++i)
            big << block;
        big << " >>late: y";
    }
    FolderLoadInputs in;
    in.f = corpus.path();
    in.scriptTemplate = engine::scriptTemplate("getheaders");
    in.scriptPath = scripts.file("getheaders.pl");
    RecordingHost host;
    const double before = childrenProcessorSeconds();
    folderLoad::run(in, host);
    // Only the difference matters; the children that ran earlier are subtracted out.
    const double script = childrenProcessorSeconds() - before;
    EXPECT_TRUE(host.lines.empty()) << "the header script ran out of time";
    EXPECT_EQ(host.header_str, ">>title: >>late:");

    // Reads in 64 KiB blocks, counts the line ends once over the joined text, and prints the
    // count, which must be 0 for this file.
    const char* const readOnce = "open(my $f, '<:raw', $ARGV[0]) or die; my ($t, $b) = ('');"
                                 "while (read($f, $b, 65536)) { $t .= $b } my $n = () = $t =~ /\\r\\n|\\r|\\n/g;"
                                 "$t =~ s/\\r\\n?/\\n/g; print $n";
    const double start = childrenProcessorSeconds();
    const ProcessResult once = runProcess({"perl", "-e", readOnce, file}, std::chrono::seconds(60));
    const double reference = childrenProcessorSeconds() - start;
    ASSERT_EQ(once.exitStatus, 0) << once.err;
    ASSERT_EQ(once.out, "0");
    // The limit of 12 times the reference sits between the about 3 times of reading each block
    // once and the about 57 times of recounting after every block.
    EXPECT_LT(script, 12 * reference) << "reading the file took time growing with its size squared: " << script
                                      << " s of processor time, against " << reference << " s to read it once";
}

// Nothing but the first level of the folder is read, and its dot name is not listed; the pipe and
// the subfolder appear as names but add no tags, and the load reports no failure.
TEST_F(FolderLoadTest, SubfoldersHiddenAndSpecialFilesAddNoTags)
{
    corpus.write("a.txt", ">>title: A\n");
    corpus.write("sub/inner.txt", ">>inner: x\n");
    corpus.write(".hidden", ">>hidden: x\n");
    ASSERT_EQ(::mkfifo(corpus.file("pipe").c_str(), 0600), 0);
    RecordingHost host = load(corpus.path());
    EXPECT_TRUE(host.lines.empty());
    EXPECT_EQ(host.header_str, ">>title:");
    EXPECT_EQ(host.names, (std::vector<std::string>{"a.txt", "pipe", "sub"}));
}

namespace {

// Root reads every file, so as root the load runs in a child process that
// has become "nobody", over folders of its own that nobody else can enter;
// what the host saw comes back through a pipe.
struct UnreadableFileOutcome {
    // Set by the same user that ran the load, to confirm that the locked file really could not be
    // opened.
    bool fileWasUnreadable = false;
    std::string header_str;
    std::vector<std::string> names;
    std::vector<std::string> lines;
};

// Returns what the host saw after loading a folder holding a readable file and a file with all
// permissions removed, running as an ordinary user either way.
UnreadableFileOutcome loadFolderWithUnreadableFile(const std::function<RecordingHost(const std::string&)>& load,
                                                   const std::string& corpusFolder)
{
    // chmod 0 removes every permission, so only root could still read the file.
    auto fillCorpus = [&] {
        std::ofstream(corpusFolder + "/a.txt") << ">>title: A\n";
        std::ofstream(corpusFolder + "/locked.txt") << ">>secret: x\n";
        ::chmod((corpusFolder + "/locked.txt").c_str(), 0);
    };
    auto outcomeOf = [&](const RecordingHost& host) {
        UnreadableFileOutcome o;
        // Checked by the user that loaded the folder, after the load, so a false flag means the
        // test did not exercise what it meant to.
        o.fileWasUnreadable = std::ifstream(corpusFolder + "/locked.txt").fail();
        o.header_str = host.header_str;
        o.names = host.names;
        o.lines = host.lines;
        return o;
    };
    // An ordinary user already cannot read the locked file, so no child process is needed.
    if (::geteuid() != 0) {
        fillCorpus();
        return outcomeOf(load(corpusFolder));
    }

    const passwd* nobody = ::getpwnam("nobody");
    EXPECT_NE(nobody, nullptr) << "no user \"nobody\" to drop root for";
    if (!nobody)
        return {};
    int pipeEnds[2];
    // The child writes its report into pipeEnds[1], and the parent reads it from pipeEnds[0].
    EXPECT_EQ(::pipe(pipeEnds), 0);
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Supplementary groups and the group id must be dropped while still root; once setuid
        // gives up root, they can no longer be changed. Exit status 2 marks this failure.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        // The corpus files are created after the switch, so the user "nobody" owns them and the
        // chmod applies to that user.
        fillCorpus();
        const UnreadableFileOutcome o = outcomeOf(load(corpusFolder));
        // One field per line: the flag, the header tags, the counts, then
        // the names and the lines.
        std::string report = std::string(o.fileWasUnreadable ? "1" : "0") + "\n" + o.header_str + "\n"
                             + std::to_string(o.names.size()) + "\n" + std::to_string(o.lines.size()) + "\n";
        for (const std::string& n : o.names)
            report += n + "\n";
        for (const std::string& l : o.lines)
            report += l + "\n";
        const bool written = ::write(pipeEnds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged child failed: " << status;

    std::istringstream in(report);
    UnreadableFileOutcome o;
    std::string flag, names, lines;
    std::getline(in, flag);
    std::getline(in, o.header_str);
    std::getline(in, names);
    std::getline(in, lines);
    o.fileWasUnreadable = flag == "1";
    // The count line marks where the names end and the put lines begin; an empty count, as when
    // the child wrote nothing, is treated as 0.
    for (std::string line; o.names.size() < std::stoul(names.empty() ? "0" : names) && std::getline(in, line);)
        o.names.push_back(line);
    for (std::string line; std::getline(in, line);)
        o.lines.push_back(line);
    // A count that does not match means a put line held a newline, or the report was cut short.
    EXPECT_EQ(o.lines.size(), std::stoul(lines.empty() ? "0" : lines));
    return o;
}

} // namespace

TEST_F(FolderLoadTest, UnreadableFilesAreListedButAddNoTags)
{
    // Folders the unprivileged child can own: made under /tmp, whose sticky
    // world-writable mode lets any user through, and handed to that user.
    std::string pattern = "/tmp/tavelin-unreadable-XXXXXX";
    // mkdtemp fills in the XXXXXX in place and creates the folder with mode 0700.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path base = pattern;
    std::filesystem::create_directory(base / "corpus");
    std::filesystem::create_directory(base / "scripts");
    // As root, the folders are handed to "nobody" so the forked child can create the corpus files
    // and write the script.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        for (const auto& path : {base, base / "corpus", base / "scripts"})
            ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
    }
    const auto loadAs = [&](const std::string& folder) {
        FolderLoadInputs in;
        in.f = folder;
        in.scriptTemplate = engine::scriptTemplate("getheaders");
        in.scriptPath = (base / "scripts" / "getheaders.pl").string();
        RecordingHost host;
        folderLoad::run(in, host);
        return host;
    };
    const UnreadableFileOutcome outcome = loadFolderWithUnreadableFile(loadAs, (base / "corpus").string());
    std::error_code ignored;
    // Removed before any assertion, so a failing ASSERT does not leave the folder behind.
    std::filesystem::remove_all(base, ignored);

    // Without this precondition the remaining checks would prove nothing.
    ASSERT_TRUE(outcome.fileWasUnreadable) << "the test's reader could read the locked file";
    EXPECT_TRUE(outcome.lines.empty()) << outcome.lines.front();
    EXPECT_EQ(outcome.header_str, ">>title:");
    // The locked file is still listed, even though it adds no tag.
    EXPECT_EQ(outcome.names, (std::vector<std::string>{"a.txt", "locked.txt"}));
}

TEST_F(FolderLoadTest, AnyFolderNameReachesTheScriptAsOneArgument)
{
    // The folder name holds blanks, both kinds of quote, command substitution, backticks, a
    // semicolon, a backslash and a byte that is not valid UTF-8.
    const std::string nasty = corpus.path().string() + "/my corpus 'q' \"d\" $(touch pwned) `touch pwned2`; \\ \xE9";
    std::filesystem::create_directories(nasty);
    std::ofstream(nasty + "/it's $(x).txt") << ">>title: T\n";
    std::ofstream(nasty + "/b\xE9.txt") << ">>year: Y\n";
    RecordingHost host = load(nasty);
    EXPECT_TRUE(host.lines.empty());
    EXPECT_EQ(host.folder, nasty);
    // "b\xE9.txt" sorts before "it's $(x).txt", so its ">>year:" comes first.
    EXPECT_EQ(host.header_str, ">>year: >>title:");
    EXPECT_EQ(host.names, (std::vector<std::string>{"b\xE9.txt", "it's $(x).txt"}));
    // Relative paths: if the touch commands had run from the current directory, these files would
    // exist.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST_F(FolderLoadTest, EmptyFolderGivesNothing)
{
    RecordingHost host = load(corpus.path());
    EXPECT_TRUE(host.lines.empty());
    // An empty string here, not "unset", shows that setHeaders was still called, with no tags.
    EXPECT_EQ(host.header_str, "");
    EXPECT_TRUE(host.names.empty());
}

TEST_F(FolderLoadTest, FailuresWriteOneLineAndCloseTheProgressWindow)
{
    // A folder that does not exist: the script fails.
    RecordingHost missing = load(corpus.file("missing"));
    // setHeaders is never reached when the script fails, and the progress window still closes
    // last.
    EXPECT_EQ(missing.lines, std::vector<std::string>{"Problem setting up file directory"});
    EXPECT_EQ(missing.calls.back(), "closeProgress");
    EXPECT_EQ(missing.header_str, "unset");

    // The script cannot be written: the corpus folder is recorded all the same.
    FolderLoadInputs in;
    in.f = corpus.path();
    in.scriptTemplate = engine::scriptTemplate("getheaders");
    in.scriptPath = corpus.file("no/such/dir/getheaders.pl");
    RecordingHost unwritable;
    folderLoad::run(in, unwritable);
    // The folder is recorded before the script is written, so a write failure puts its line
    // without headers or files.
    EXPECT_EQ(unwritable.calls, (std::vector<std::string>{"showProgress", "setCorpusFolder", "put", "closeProgress"}));

    // No perl to run it.
    in.scriptPath = scripts.file("getheaders.pl");
    in.perl = "/nonexistent/perl";
    RecordingHost noPerl;
    folderLoad::run(in, noPerl);
    // A perl that cannot be started gives the same single line as a failing script.
    EXPECT_EQ(noPerl.lines, std::vector<std::string>{"Problem setting up file directory"});
}

TEST_F(FolderLoadTest, ThousandsOfFiles)
{
    // i % 3 cycles the tags, so t10000, t10001 and t10002 introduce ">>id0:", ">>id1:" and
    // ">>id2:" in that order, and the other 1997 files only repeat them.
    for (int i = 0; i < 2000; ++i)
        std::ofstream(corpus.file("t" + std::to_string(10000 + i) + ".txt"))
            << ">>id" << (i % 3) << ": " << i << "\n" << std::string(100, 'w') << "\n";
    RecordingHost host = load(corpus.path());
    EXPECT_EQ(host.header_str, ">>id0: >>id1: >>id2:");
    EXPECT_EQ(host.names.size(), 2000u);
}
