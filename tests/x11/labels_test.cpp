// No window shows a label whose text is cut: at the fonts of this desktop
// every caption and figure fits the label that holds it.
#include "x11/desktop.h"

#include "concord/ui/wnd_concord.h"
#include "concord/ui/wnd_processing_concord.h"
#include "core/ui/inputbox.h"
#include "core/ui/wnd_about.h"
#include "engine/ui/fileprogressdriver.h"
#include "engine/ui/wnd_samples.h"
#include "mainwindow/ui/wnd_header_progress.h"
#include "typetoken/ui/wnd_processing_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"
#include "viewer/ui/wnd_results_from_file.h"

#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTextDocument>

#include <atomic>

namespace {

using x11::Desktop;

// What of a label's text does not fit its box, or an empty text.
std::string cutText(const QLabel* label)
{
    const QString text = label->text();
    if (text.isEmpty() || Qt::mightBeRichText(text))
        return {};
    const QRect box = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                     -label->margin());
    if (label->wordWrap())
        return label->heightForWidth(label->width()) > label->height() ? text.toStdString() : std::string();
    const QFontMetrics metrics(label->font());
    for (const QString& line : text.split('\n'))
        if (metrics.horizontalAdvance(line) > box.width())
            return line.toStdString();
    return {};
}

template <class W>
W* shown(W* window)
{
    window->show();
    return window;
}

wnd_results_from_file* openViewer()
{
    const QString file = QString::fromStdString(e2e::programTempDir()) + "/labels.db";
    QFile(file).open(QIODevice::WriteOnly);
    fileDialogs::setOpenChooser([file](const QString&) { return file; });
    auto* viewer = new wnd_results_from_file;
    fileDialogs::setOpenChooser(nullptr);
    return viewer;
}

TEST_F(Desktop, NoWindowCutsALabel)
{
    e2e::Corpus corpus("A corpus folder with a name of some length");
    corpus.write("a.txt", ">>author: Ann\nthe cat sat\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    // A search far into a large corpus: five-digit figures.
    std::atomic<bool> cancel{false};
    FileProgressDriver search(cancel, {});
    search.openProgress(94270, " of 94270");
    search.updateProgress(94269);
    search.setMatchesCaption("Matches = 94270");
    FileProgressDriver typeToken(cancel, {}, [] { return new wnd_processing_typetoken; });
    typeToken.openProgress(94270, " of 94270");
    typeToken.updateProgress(94269);
    FileProgressDriver concord(cancel, {}, [] { return new wnd_processing_concord; });
    concord.openProgress(94270, " of 94270");
    concord.updateProgress(94269);

    const QList<QWidget*> windows = {
        window(),
        shown(wnd_search_prefs::instance()),
        shown(wnd_sampling_prefs::instance()),
        shown(wnd_tagged_data_prefs::instance()),
        shown(wnd_regex_snippets::instance()),
        wnd_about::instance(),
        wnd_header_progress::instance(),
        search.window(),
        typeToken.window(),
        concord.window(),
        shown(new wnd_results),
        shown(new wnd_typetoken),
        shown(new wnd_concord),
        shown(openViewer()),
        wnd_messaging::instance(),
        wnd_samples::instance(),
        wnd_fileview::instance(),
        shown(new wnd_clone_field),
        shown(new wnd_add_field),
        shown(new InputBox),
    };
    QCoreApplication::processEvents();
    const auto expectNoneCut = [](QWidget* w, const std::string& where) {
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(w))
                continue;
            const std::string cut = cutText(label);
            EXPECT_TRUE(cut.empty()) << where << " " << label->objectName().toStdString() << ": \"" << cut
                                     << "\" is cut to " << label->width() << " pixels";
        }
    };
    for (QWidget* w : windows) {
        ASSERT_NE(w, nullptr);
        const std::string name = w->metaObject()->className();
        expectNoneCut(w, name);
        // Every tab of a result window, each as the user brings it up.
        for (QTabBar* tabs : w->findChildren<QTabBar*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                expectNoneCut(w, name + " tab \"" + tabs->tabText(i).toStdString() + "\"");
            }
            tabs->setCurrentIndex(0);
        }
    }
    search.closeProgress();
    typeToken.closeProgress();
    concord.closeProgress();
    for (QWidget* w : windows.mid(5))
        w->close();
}

} // namespace
