// No window shows a label whose text cannot be read: at the fonts of this
// desktop every caption and figure fits the label that holds it, inside its
// parent and clear of the controls beside it, on every tab.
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
#include <QFrame>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

#include <atomic>
#include <string>
#include <vector>

namespace {

using x11::Desktop;

// A box as a failure gives it: left, top, width x height.
std::string boxText(const QRect& box)
{
    return std::to_string(box.x()) + "," + std::to_string(box.y()) + " " + std::to_string(box.width()) + "x"
        + std::to_string(box.height());
}

// A widget as a failure names it.
std::string nameOf(const QWidget* w)
{
    const QString name = w->objectName();
    return (name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name).toStdString();
}

// Where a label draws its text, in the label's own coordinates.
QRect textArea(const QLabel* label)
{
    const int margin = label->margin();
    const QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int flags = static_cast<int>(label->alignment());
    if (label->wordWrap())
        flags |= Qt::TextWordWrap;
    return label->fontMetrics().boundingRect(box, flags, label->text());
}

// Where a label's text stands in its parent's coordinates.
QRect textInParent(const QLabel* label)
{
    if (label->text().isEmpty())
        return {};
    const QRect text = textArea(label);
    return QRect(label->mapToParent(text.topLeft()), text.size());
}

// What a widget hides of what lies under it: of a label that paints no
// background of its own only its text, of any other widget its whole box;
// in its parent's coordinates.
QRect coveredArea(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label || label->autoFillBackground() || label->frameShape() != QFrame::NoFrame || !label->pixmap().isNull())
        return w->geometry();
    return textInParent(label);
}

// What of a widget below a label's text clashes with it: of another label
// only its text, of any other widget its whole box.
QRect clashingArea(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && label->pixmap().isNull() ? textInParent(label) : w->geometry();
}

// What keeps a label's text from being read, as the user sees the window:
// the text does not fit the label's box, a parent cuts it off, a neighbour
// lies over it, or the label lies over a neighbour or across the edge of
// the panel it stands on. Empty when the text is there to read.
std::vector<std::string> faultsOf(const QLabel* label, const QWidget* window)
{
    std::vector<std::string> faults;
    const QString text = label->text();
    if (text.isEmpty() || Qt::mightBeRichText(text))
        return faults;
    const QRect drawn = textArea(label);
    const int margin = label->margin();
    const QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics metrics = label->fontMetrics();
    if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height())
            faults.push_back("its wrapped text is taller than its " + std::to_string(label->height()) + " pixels");
    } else {
        for (const QString& line : text.split('\n'))
            if (metrics.horizontalAdvance(line) > box.width())
                faults.push_back("\"" + line.toStdString() + "\" is cut to " + std::to_string(box.width()) + " pixels");
        if (drawn.height() > box.height())
            faults.push_back("its " + std::to_string(drawn.height()) + " pixels of text are cut to "
                             + std::to_string(box.height()));
    }
    // Up from the label to the window: at each level the text must lie
    // inside the parent and clear of every sibling shown there.
    for (const QWidget* child = label; child != window && child->parentWidget(); child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        const QRect there(label->mapTo(parent, drawn.topLeft()), drawn.size());
        if (!parent->rect().contains(there))
            faults.push_back("cut off by " + nameOf(parent));
        const QObjectList& siblings = parent->children();
        const qsizetype own = siblings.indexOf(const_cast<QWidget*>(child));
        for (qsizetype i = 0; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
            if (!sibling || sibling == child || sibling->isWindow() || !sibling->isVisibleTo(window))
                continue;
            const bool above = i > own;
            const QRect other = above ? coveredArea(sibling) : clashingArea(sibling);
            if (!other.intersects(there))
                continue;
            // A panel below the label is what it stands on: the text must
            // keep to the panel's page, off its tabs and its border.
            if (const auto* panel = qobject_cast<const QTabWidget*>(sibling); panel && !above) {
                const QWidget* page = panel->currentWidget();
                const QRect pageArea = page ? QRect(page->mapTo(parent, QPoint(0, 0)), page->size()) : QRect();
                if (!pageArea.contains(there))
                    faults.push_back("crosses the edge of the page of " + nameOf(sibling) + " (text at "
                                     + boxText(there) + ", page at " + boxText(pageArea) + ")");
                continue;
            }
            faults.push_back((above ? "covered by " : "lying over ") + nameOf(sibling) + " (text at "
                             + boxText(there) + ", " + nameOf(sibling) + " at " + boxText(other) + ")");
        }
    }
    return faults;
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
            for (const std::string& fault : faultsOf(label, w))
                ADD_FAILURE() << where << " " << nameOf(label) << " \"" << label->text().toStdString() << "\": "
                              << fault;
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
