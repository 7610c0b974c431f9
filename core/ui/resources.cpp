#include "core/ui/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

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
    if (QCoreApplication::instance()) {
        const QDir besideExecutable(QCoreApplication::applicationDirPath() + "/../resources");
        if (besideExecutable.exists())
            return besideExecutable.absolutePath();
    }
    return QStringLiteral(TAVELIN_RESOURCE_DIR);
}

QString file(const QString& name)
{
    return folder() + "/" + name;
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
        m_effect.setSource(QUrl::fromLocalFile(path));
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
