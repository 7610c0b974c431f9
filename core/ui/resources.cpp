#include "core/ui/resources.h"

#include "core/tempfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

std::string systemReason(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

// A new file only: an entry of that name already there, a link included,
// makes the write fail rather than be followed.
bool writeNewFile(const std::string& path, const QByteArray& bytes, std::string* error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = systemReason("Cannot create", path);
        return false;
    }
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *error = systemReason("Cannot write", path);
            ::close(fd);
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0) {
        *error = systemReason("Cannot write", path);
        return false;
    }
    return true;
}

bool copyTree(const QString& from, const std::string& to, std::string* error)
{
    if (::mkdir(to.c_str(), 0700) != 0) {
        *error = systemReason("Cannot create", to);
        return false;
    }
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const std::string target = to + "/" + entry.fileName().toStdString();
        if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target, error))
                return false;
            continue;
        }
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            *error = "Cannot read " + entry.filePath().toStdString() + ": " + file.errorString().toStdString();
            return false;
        }
        if (!writeNewFile(target, file.readAll(), error))
            return false;
    }
    return true;
}

} // namespace

QString helpPage(const QString& relativePath, QString* error)
{
    std::string why;
    const std::string temporary = tempFolder::path(&why);
    // Written anew at each opening: the folder is the program's own, but
    // whatever an earlier run or anyone else left under that name is not
    // what this program ships.
    if (!temporary.empty()) {
        const std::string target = temporary + "/help";
        std::error_code removed;
        std::filesystem::remove_all(target, removed);
        if (removed)
            why = "Cannot remove " + target + ": " + removed.message();
        else if (copyTree(file("help"), target, &why))
            return QString::fromStdString(target) + "/" + relativePath;
    }
    if (error)
        *error = QString::fromStdString(why);
    return {};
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
