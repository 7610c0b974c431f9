#include "core/ui/resources.h"

#include "core/detachedstart.h"
#include "core/fd.h"
#include "core/tempfolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef TAVELIN_HAVE_QTMULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#endif

namespace resources {

QString folder()
{
    const QString fromEnvironment = qEnvironmentVariable("TAVELIN_RESOURCES");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral(":/tavelin");
}

QString file(const QString& name)
{
    return folder() + "/" + name;
}

namespace {

std::string systemReason(const std::string& what, const std::string& path, int error = errno)
{
    return what + " " + path + ": " + std::strerror(error);
}

// The help pages as the program ships them: each file's path below "help"
// and its bytes, folders before what they hold.
struct HelpEntry {
    std::string path;
    bool folder = false;
    QByteArray bytes;
};

bool readHelpTree(const QString& from, const std::string& prefix, std::vector<HelpEntry>& entries, std::string* error)
{
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const std::string path = prefix + entry.fileName().toStdString();
        if (entry.isDir()) {
            entries.push_back({path, true, {}});
            if (!readHelpTree(entry.filePath(), path + "/", entries, error))
                return false;
            continue;
        }
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            *error = "Cannot read " + entry.filePath().toStdString() + ": " + file.errorString().toStdString();
            return false;
        }
        entries.push_back({path, false, file.readAll()});
    }
    return true;
}

// Names the pages by what they hold: each version of the pages is written
// once for the user, and a version the user's browser still shows is never
// overwritten by another.
std::string helpFolderName(const std::vector<HelpEntry>& entries)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const HelpEntry& entry : entries) {
        hash.addData(QByteArray::fromStdString(entry.path));
        hash.addData(QByteArrayView(entry.folder ? "/\n" : "\n"));
        hash.addData(QByteArray::number(entry.bytes.size()) + '\n');
        hash.addData(entry.bytes);
    }
    return "help-" + hash.result().toHex().left(16).toStdString();
}

// A real folder or file of this user that nobody else may change.
bool isOwnEntry(int fd, bool folder)
{
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))
        && st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int openFolderAt(int at, const std::string& name)
{
    return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folder the pages go in: the user's own folder; or, when another user
// holds that name (whom alone the temporary directory lets remove it), a
// fresh private folder of this user, kept for the rest of the program's
// run. Empty, with the reason, when neither can be had.
std::string pagesFolder(Fd* fd, std::string* error)
{
    tempFolder::UserFolder own = tempFolder::userFolder();
    if (own.state == tempFolder::UserFolder::State::usable) {
        *fd = std::move(own.fd);
        return own.path;
    }
    if (own.state == tempFolder::UserFolder::State::cannotCreate) {
        *error = systemReason("Cannot create", own.path, own.errorNumber);
        return {};
    }
    if (own.state == tempFolder::UserFolder::State::notPrivate) {
        *error = "The folder " + own.path + " is not a private folder of this user.";
        return {};
    }
    static std::string fresh;
    const std::string root = tempFolder::systemFolder();
    if (!fresh.empty() && fresh.rfind(root + "/", 0) == 0) {
        *fd = tempFolder::openPrivateFolder(fresh);
        if (fd->get() >= 0)
            return fresh;
    }
    const std::string made = tempFolder::privateFolderIn(root, error, "tavelin-help-");
    if (made.empty())
        return {};
    *fd = tempFolder::openPrivateFolder(made);
    if (fd->get() < 0) {
        *error = "The folder " + made + " is not a private folder of this user.";
        return {};
    }
    fresh = made;
    return fresh;
}

// Whether what stands under the name is exactly the pages: a real folder
// of this user holding every file, each a real file of this user with the
// shipped bytes. Nothing found there is trusted otherwise.
bool holdsHelpTree(int parent, const std::string& name, const std::vector<HelpEntry>& entries)
{
    const Fd root(openFolderAt(parent, name));
    if (!isOwnEntry(root.get(), true))
        return false;
    for (const HelpEntry& entry : entries) {
        const Fd fd(entry.folder ? openFolderAt(root.get(), entry.path)
                                 : ::openat(root.get(), entry.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!isOwnEntry(fd.get(), entry.folder))
            return false;
        if (entry.folder)
            continue;
        // Every folder on the way was checked before the file: a link in
        // the path would have failed there.
        QByteArray found;
        char buffer[16384];
        ssize_t n = 0;
        while ((n = ::read(fd.get(), buffer, sizeof buffer)) != 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || found.size() + n > entry.bytes.size())
                return false;
            found.append(buffer, n);
        }
        if (found != entry.bytes)
            return false;
    }
    return true;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes the pages into the new, empty folder, relative to its
// descriptor: each entry is made anew, never opened through a link.
bool writeHelpTree(int root, const std::string& rootPath, const std::vector<HelpEntry>& entries, std::string* error)
{
    for (const HelpEntry& entry : entries) {
        const std::string path = rootPath + "/" + entry.path;
        if (entry.folder) {
            if (::mkdirat(root, entry.path.c_str(), 0700) != 0) {
                *error = systemReason("Cannot create", path);
                return false;
            }
            continue;
        }
        const int fd = ::openat(root, entry.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = systemReason("Cannot create", path);
            return false;
        }
        const bool written = writeAll(fd, entry.bytes);
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            *error = systemReason("Cannot write", path, written ? errno : writeError);
            return false;
        }
    }
    return true;
}

// Puts the complete pages under the name in one step, in place of
// whatever stood there (which is then removed): a browser finds either the
// old entry or every page, never a page half written.
bool putInPlace(int parent, const std::string& folder, const std::string& made, const std::string& name,
                std::string* error)
{
    if (::renameat2(parent, made.c_str(), parent, name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const bool taken = errno == EEXIST;
    if (taken && ::renameat2(parent, made.c_str(), parent, name.c_str(), RENAME_EXCHANGE) == 0) {
        // The entry found there now has the temporary name; a link among
        // it is removed itself, never what it points to.
        std::error_code ignored;
        std::filesystem::remove_all(folder + "/" + made, ignored);
        return true;
    }
    // No exchange on this file system: the entry found goes first.
    if (taken) {
        std::error_code removed;
        std::filesystem::remove_all(folder + "/" + name, removed);
        if (!removed && ::renameat(parent, made.c_str(), parent, name.c_str()) == 0)
            return true;
    }
    *error = systemReason("Cannot put the help pages in", folder + "/" + name);
    std::error_code ignored;
    std::filesystem::remove_all(folder + "/" + made, ignored);
    return false;
}

} // namespace

QString helpPage(const QString& relativePath, QString* error)
{
    std::string why;
    std::vector<HelpEntry> entries;
    if (!readHelpTree(file("help"), "", entries, &why)) {
        if (error)
            *error = QString::fromStdString(why);
        return {};
    }
    Fd parent;
    const std::string folder = pagesFolder(&parent, &why);
    const std::string name = helpFolderName(entries);
    if (!folder.empty()) {
        const QString page = QString::fromStdString(folder + "/" + name) + "/" + relativePath;
        if (holdsHelpTree(parent.get(), name, entries))
            return page;
        std::string made = folder + "/" + name + ".XXXXXX";
        if (!::mkdtemp(made.data())) {
            why = systemReason("Cannot create a folder in", folder);
        } else {
            made = made.substr(folder.size() + 1);
            const Fd root(openFolderAt(parent.get(), made));
            if (!isOwnEntry(root.get(), true))
                why = "Cannot open the new folder " + folder + "/" + made;
            else if (writeHelpTree(root.get(), folder + "/" + made, entries, &why)
                     && putInPlace(parent.get(), folder, made, name, &why))
                return page;
            std::error_code ignored;
            std::filesystem::remove_all(folder + "/" + made, ignored);
        }
    }
    if (error)
        *error = QString::fromStdString(why);
    return {};
}

void openHelpPage(const QString& page, std::vector<std::string> opener,
                  const std::function<void(const std::string&)>& say)
{
    if (opener.empty())
        return;
    const std::string program = opener.front();
    const std::string where = ". The page is in " + page.toStdString();
    opener.push_back(page.toStdString());
    Fd ending;
    const detachedStart::Outcome outcome = detachedStart::startWatched(opener, &ending);
    if (!outcome.started()) {
        if (outcome.errorNumber == ENOENT)
            say("Could not open the help page: " + program + " is not available on this system" + where);
        else
            say("Could not open the help page with " + program + " (" + std::strerror(outcome.errorNumber) + ")"
                + where);
        return;
    }
    // The opener may return at once (a browser that was running shows the
    // page) or only when the browser it started is closed: its end is
    // waited for on the event loop, never by the caller. The pipe end lives
    // as long as its watch: it is closed once the end is read, or with the
    // watch when that goes first (with the application object).
    ::fcntl(ending.get(), F_SETFL, ::fcntl(ending.get(), F_GETFL) | O_NONBLOCK);
    auto pipe = std::make_shared<Fd>(std::move(ending));
    auto* watch = new QSocketNotifier(pipe->get(), QSocketNotifier::Read, QCoreApplication::instance());
    auto told = std::make_shared<std::string>();
    QObject::connect(watch, &QSocketNotifier::activated, watch, [watch, pipe, told, say, program, where] {
        char buffer[32];
        const ssize_t n = ::read(pipe->get(), buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n > 0 && told->size() < 16) {
            told->append(buffer, static_cast<std::size_t>(n));
            return;
        }
        watch->setEnabled(false);
        watch->deleteLater();
        pipe->reset();
        // Status 0 showed the page; one above 128 is a signal, the user's
        // or the system's doing, not the opener's finding.
        const int status = std::atoi(told->c_str());
        if (status > 0 && status < 128)
            say("Could not show the help page: " + program + " ended with exit status " + std::to_string(status)
                + where);
    });
}

} // namespace resources

namespace {

// A missing picture is looked for again at every call; a found one is kept.
QPixmap picture(QPixmap& cache, const char* fileName)
{
    if (cache.isNull())
        cache.load(resources::file(QString::fromLatin1(fileName)), "PNG");
    return cache;
}

class NoSound : public Sound {
public:
    bool isNull() const override { return true; }
    void play() override {}
};

#ifdef TAVELIN_HAVE_QTMULTIMEDIA
class WaveSound : public Sound {
public:
    explicit WaveSound(const QString& path)
    {
        m_effect.setSource(path.startsWith(':') ? QUrl("qrc" + path) : QUrl::fromLocalFile(path));
    }
    bool isNull() const override { return false; }
    void play() override { m_effect.play(); }

private:
    QSoundEffect m_effect;
};
#endif

std::unique_ptr<Sound> loadSound(const QString& path)
{
#ifdef TAVELIN_HAVE_QTMULTIMEDIA
    // Without an audio output there is nothing to play on; a sound effect
    // made anyway keeps a loader thread that can hold up the program's exit.
    if (QFileInfo(path).isFile() && !QMediaDevices::defaultAudioOutput().isNull())
        return std::make_unique<WaveSound>(path);
#endif
    return std::make_unique<NoSound>();
}

} // namespace

namespace {

// Released with the application object, while Qt can still free pictures
// and sounds; the caches live that long.
struct Items {
    QPixmap pictures[6];
    std::unique_ptr<Sound> sound;
    std::optional<QString> snippets;
};
Items* g_items = nullptr;

Items& items()
{
    if (!g_items) {
        g_items = new Items;
        qAddPostRoutine([] {
            delete g_items;
            g_items = nullptr;
        });
    }
    return *g_items;
}

} // namespace

QPixmap button_open() { return picture(items().pictures[0], "button_open.png"); }
QPixmap button_close() { return picture(items().pictures[1], "button_close.png"); }
QPixmap button_search() { return picture(items().pictures[2], "button_search.png"); }
QPixmap button_search_over() { return picture(items().pictures[3], "button_search_over.png"); }
QPixmap button_search_down() { return picture(items().pictures[4], "button_search_down.png"); }
QPixmap button_sample() { return picture(items().pictures[5], "button_sample.png"); }

Sound& button()
{
    // Looked for once: a sound file added later counts from the next start.
    auto& sound = items().sound;
    if (!sound)
        sound = loadSound(resources::file("button.wav"));
    return *sound;
}

const QString& regex_snippets()
{
    // Read once: the flag is set before the file is looked for, so a file
    // that fails to load is not tried again.
    auto& snippets = items().snippets;
    if (!snippets) {
        snippets = QString();
        QFile file(resources::file("regex_snippets.txt"));
        if (file.open(QIODevice::ReadOnly))
            snippets = QString::fromUtf8(file.readAll());
    }
    return *snippets;
}
