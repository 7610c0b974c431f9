// The resource items: pictures looked for until found, sound and snippets
// once; all of them, and the help pages, carried inside the program.

#include "support.h"

#include "core/tempfolder.h"
#include "core/ui/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace coreUiTest;

namespace {

class ResourceFolderScope {
public:
    explicit ResourceFolderScope(const QString& folder) { qputenv("TAVELIN_RESOURCES", folder.toUtf8()); }
    ~ResourceFolderScope() { qunsetenv("TAVELIN_RESOURCES"); }
};

// Sets TMPDIR for the life of the object.
class TmpdirScope {
public:
    explicit TmpdirScope(const QString& folder) : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", folder.toUtf8()); }
    ~TmpdirScope() { qputenv("TMPDIR", m_old); }
    TmpdirScope(const TmpdirScope&) = delete;
    TmpdirScope& operator=(const TmpdirScope&) = delete;

private:
    QByteArray m_old;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The accessors cache for the whole process, so one test goes through the
// whole life of each item.
TEST(ResourceItemsTest, PicturesAreLookedForUntilFoundThenKept)
{
    const QString folder = freshFolder("resources");
    ResourceFolderScope scope(folder);

    EXPECT_TRUE(button_open().isNull());
    writeFile(folder + "/button_open.png", "not a picture");
    EXPECT_TRUE(button_open().isNull()) << "a file that holds no picture counts as missing";

    QImage image(36, 37, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder + "/button_open.png"));
    const QPixmap found = button_open();
    ASSERT_FALSE(found.isNull()) << "a picture added while the program runs is used from the next call";
    EXPECT_EQ(found.size(), QSize(36, 37));

    QFile::remove(folder + "/button_open.png");
    EXPECT_EQ(button_open().cacheKey(), found.cacheKey()) << "a loaded picture stays after its file goes";

    EXPECT_TRUE(button_close().isNull()) << "each picture has its own cache";
}

TEST(ResourceItemsTest, SoundAndSnippetsAreLookedForOnce)
{
    const QString folder = freshFolder("resources");
    ResourceFolderScope scope(folder);
    writeFile(folder + "/regex_snippets.txt", "Any word\t\\w+\n");

    EXPECT_TRUE(button().isNull());
    button().play(); // playing no sound does nothing
    writeFile(folder + "/button.wav", "RIFF");
    EXPECT_TRUE(button().isNull()) << "a sound file added later counts from the next start";
    EXPECT_EQ(&button(), &button());

    EXPECT_EQ(regex_snippets(), "Any word\t\\w+\n");
    writeFile(folder + "/regex_snippets.txt", "changed");
    EXPECT_EQ(regex_snippets(), "Any word\t\\w+\n");
}

TEST(ResourceItemsTest, TheSuppliedPicturesFitTheirButtons)
{
    struct Case {
        const char* file;
        QSize size;
    } cases[] = {
        {"button_open.png", {36, 37}},   {"button_close.png", {36, 37}},
        {"button_search.png", {85, 31}}, {"button_search_over.png", {85, 31}},
        {"button_search_down.png", {85, 31}}, {"button_sample.png", {85, 31}},
    };
    for (const auto& c : cases) {
        const QImage image(resources::file(c.file));
        ASSERT_FALSE(image.isNull()) << c.file;
        EXPECT_EQ(image.size(), c.size) << c.file;
    }
    QFile wav(resources::file("button.wav"));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_TRUE(wav.read(12).startsWith("RIFF"));
}

TEST(ResourceItemsTest, TheProgramCarriesItsFilesWithoutAFolderOnDisk)
{
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("TAVELIN_RESOURCES"));
    for (const char* name : {"button_open.png", "button.wav", "regex_snippets.txt", "help/corpus/index.html",
                             "help/corpus/style.css", "help/corpus/regexmovies/index.html",
                             "help/corpus/learningregularexpressions/index.html"}) {
        const QFileInfo info(resources::file(name));
        EXPECT_TRUE(info.exists()) << name;
        EXPECT_FALSE(info.isNativePath()) << name << " comes from " << info.filePath().toStdString();
    }
}

// The pages live in the user's own folder beside the program's temporary
// folder, not in it: a browser still shows them, and their stylesheet,
// after the program has removed its temporary folder at Quit.
TEST(HelpPagesTest, AreWrittenOutWithEverythingTheyLinkTo)
{
    const QString temporary = QString::fromStdString(tempFolder::path());
    ASSERT_FALSE(temporary.isEmpty());
    const QString user = QString::fromStdString(tempFolder::systemFolder()) + "/tavelin-" + QString::number(getuid());

    QString why;
    const QString page = resources::helpPage("corpus/regexmovies/index.html", &why);
    ASSERT_FALSE(page.isEmpty()) << why.toStdString();
    EXPECT_FALSE(page.startsWith(temporary + "/")) << page.toStdString();
    ASSERT_TRUE(page.startsWith(user + "/help-")) << page.toStdString();
    const QString root = page.left(page.size() - QString("/corpus/regexmovies/index.html").size());
    EXPECT_EQ(QFileInfo(user).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    EXPECT_EQ(readAll(page), readAll(":/tavelin/help/corpus/regexmovies/index.html"));

    // Every page's relative links reach a written file.
    const QRegularExpression link(R"re((?:href|src)="([^"#:]+)")re");
    int links = 0;
    for (const char* name : {"corpus/index.html", "corpus/regexmovies/index.html",
                             "corpus/learningregularexpressions/index.html"}) {
        const QString written = root + "/" + name;
        ASSERT_TRUE(QFile::exists(written)) << name;
        const QString text = QString::fromUtf8(readAll(written));
        for (const QRegularExpressionMatch& m : link.globalMatch(text)) {
            ++links;
            const QString target = QFileInfo(written).dir().filePath(m.captured(1));
            EXPECT_TRUE(QFile::exists(target)) << name << " links to the missing " << target.toStdString();
        }
    }
    EXPECT_GT(links, 0);

    // Opened again, the pages already there are used as they are: no new
    // copy at every click.
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::lstat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t written = inode(page);
    ASSERT_NE(written, ino_t(0));
    EXPECT_EQ(resources::helpPage("corpus/regexmovies/index.html"), page);
    EXPECT_EQ(inode(page), written);
    EXPECT_EQ(resources::helpPage("corpus/index.html"), root + "/corpus/index.html");
    EXPECT_EQ(inode(page), written);

    // A page changed or removed on disk is written anew at the next opening.
    {
        QFile changed(page);
        ASSERT_TRUE(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        changed.write("changed");
    }
    ASSERT_TRUE(QFile::remove(root + "/corpus/style.css"));
    ASSERT_EQ(resources::helpPage("corpus/regexmovies/index.html"), page);
    EXPECT_EQ(readAll(page), readAll(":/tavelin/help/corpus/regexmovies/index.html"));
    EXPECT_EQ(readAll(root + "/corpus/style.css"), readAll(":/tavelin/help/corpus/style.css"));

    // What stands under the name is not trusted: a link to a folder
    // elsewhere, even one that holds the very pages, must not receive or
    // serve them, and a page that is a link is not used either.
    const QString elsewhere = freshFolder("elsewhere");
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, root));
    ASSERT_EQ(resources::helpPage("corpus/regexmovies/index.html"), page);
    EXPECT_FALSE(QFileInfo(root).isSymLink());
    EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "the pages went through the planted link";
    EXPECT_EQ(readAll(page), readAll(":/tavelin/help/corpus/regexmovies/index.html"));

    writeFile(elsewhere + "/index.html", readAll(page));
    ASSERT_TRUE(QFile::remove(page));
    ASSERT_TRUE(QFile::link(elsewhere + "/index.html", page));
    ASSERT_EQ(resources::helpPage("corpus/regexmovies/index.html"), page);
    EXPECT_FALSE(QFileInfo(page).isSymLink());
    EXPECT_EQ(readAll(page), readAll(":/tavelin/help/corpus/regexmovies/index.html"));
}

// The user's folder is used only while nobody else may enter it: one that
// others may is refused with the reason, never repaired.
TEST(HelpPagesTest, AFolderOthersMayEnterIsNotUsed)
{
    const QString user = QString::fromStdString(tempFolder::systemFolder()) + "/tavelin-" + QString::number(getuid());
    ASSERT_FALSE(resources::helpPage("corpus/index.html").isEmpty());
    ASSERT_EQ(::chmod(user.toLocal8Bit().constData(), 0755), 0);
    QString why;
    EXPECT_TRUE(resources::helpPage("corpus/index.html", &why).isEmpty());
    EXPECT_EQ(why, "The folder " + user + " is not a private folder of this user.");
    ASSERT_EQ(::chmod(user.toLocal8Bit().constData(), 0700), 0);
    EXPECT_FALSE(resources::helpPage("corpus/index.html").isEmpty());
}

// A folder "tavelin-<uid>" that another user made cannot be removed by this
// one: the pages go to a fresh private folder of this user instead, kept
// for the rest of the program's run, and the other user's folder is left
// as it is.
TEST(HelpPagesTest, AFolderOfAnotherUserGivesWayToAFreshPrivateFolder)
{
    ASSERT_EQ(::geteuid(), 0u) << "making a folder of another user takes root";
    const struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QString tmpdir = freshFolder("othertmp");
    ASSERT_EQ(::chmod(tmpdir.toLocal8Bit().constData(), 0700), 0);
    const TmpdirScope scope(tmpdir);
    const QString theirs = tmpdir + "/tavelin-" + QString::number(getuid());
    ASSERT_TRUE(QDir().mkdir(theirs));
    ASSERT_EQ(::chown(theirs.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(theirs.toLocal8Bit().constData(), 0700), 0);

    QString why;
    const QString page = resources::helpPage("corpus/regexmovies/index.html", &why);
    ASSERT_FALSE(page.isEmpty()) << why.toStdString();
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_FALSE(page.startsWith(theirs + "/")) << page.toStdString();
    const QString fresh = QFileInfo(page).dir().absoluteFilePath("../../..");
    const QString freshFolderPath = QDir::cleanPath(fresh);
    EXPECT_EQ(QFileInfo(freshFolderPath).dir().path(), tmpdir) << page.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(freshFolderPath.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(readAll(page), readAll(":/tavelin/help/corpus/regexmovies/index.html"));
    const QString root = page.left(page.size() - QString("/corpus/regexmovies/index.html").size());
    EXPECT_EQ(readAll(root + "/corpus/style.css"), readAll(":/tavelin/help/corpus/style.css"));

    // Opened again, the same pages: no new folder at every click.
    EXPECT_EQ(resources::helpPage("corpus/index.html"), root + "/corpus/index.html");
    EXPECT_EQ(QDir(tmpdir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);

    ASSERT_EQ(::lstat(theirs.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(QDir(theirs).isEmpty());
}
