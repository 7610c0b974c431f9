#include "core/ui/textwindow.h"

#include "core/ui/menubars.h"
#include "core/ui/textarea.h"
#include "core/ui/windowtitle.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

namespace {

// The text area keeps margins of 5 left, 6 top, the window's right margin
// and 20 bottom as the window grows and shrinks.
class TextWindowContent : public QWidget {
public:
    TextWindowContent(QWidget* parent, int rightMargin) : QWidget(parent), m_rightMargin(rightMargin) {}
    QWidget* area = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (area)
            area->setGeometry(5, 6, qMax(0, width() - 5 - m_rightMargin), qMax(0, height() - 6 - 20));
    }

private:
    int m_rightMargin;
};

// Watches a newly built window until the window system has shown it and
// made it active, and each time brings the window that must stand in front
// back to the front once. Gives up after a few seconds, so that a user who
// chooses the new window later is not overruled.
class FrontKeeper : public QObject {
public:
    FrontKeeper(QWidget* front, QWidget* newcomer) : QObject(newcomer), m_front(front), m_newcomer(newcomer)
    {
        newcomer->installEventFilter(this);
        if (QWindow* native = newcomer->windowHandle())
            native->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_deadline.hasExpired() || !m_front) {
            deleteLater();
            return false;
        }
        bool due = false;
        if (event->type() == QEvent::Expose && watched != m_newcomer && !m_exposed) {
            auto* native = static_cast<QWindow*>(watched);
            m_exposed = native->isExposed();
            due = m_exposed;
        } else if (event->type() == QEvent::WindowActivate && watched == m_newcomer && !m_activated) {
            m_activated = true;
            due = true;
        }
        if (due) {
            // Once the window system has finished with the newcomer; on the
            // front window, since this watch may be gone by then.
            QTimer::singleShot(100, m_front.data(), [front = m_front] {
                if (!front)
                    return;
                front->raise();
                front->activateWindow();
            });
        }
        if (m_exposed && m_activated)
            deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_front;
    QWidget* m_newcomer;
    QDeadlineTimer m_deadline{3000};
    bool m_exposed = false;
    bool m_activated = false;
};

} // namespace

TextWindow::TextWindow(const Form& form, Qt::WindowFlags flags) : QMainWindow(nullptr, flags)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt lets a tool window (the samples window) end the program with the
    // last ordinary one; what a sample run ends with keeps it running as any
    // window of the program does.
    setAttribute(Qt::WA_QuitOnClose, true);
    setObjectName(form.objectName);
    setShownWindowTitle(this, form.title);
    form.fillMenuBar(menuBar());

    auto* content = new TextWindowContent(this, form.rightMargin);
    setCentralWidget(content);
    m_editField1 = new TextArea(content);
    m_editField1->setObjectName("EditField1");
    // "Ariel" is no font here; the nearest sans-serif stands in for it.
    QFont font("Arial", 10);
    font.setStyleHint(QFont::SansSerif);
    m_editField1->setFont(font);
    m_editField1->setTabChangesFocus(false);
    m_editField1->setGeometry(5, 6, form.width - 5 - form.rightMargin, 478);
    content->area = m_editField1;

    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(form.width, 504 + menuBar()->sizeHint().height());
}

QAction* TextWindow::menuItem(const QString& name) const
{
    return ::menuItem(this, name);
}

void TextWindow::showInFront()
{
    if (isMinimized())
        showNormal();
    show();
    // The offscreen platform of the tests has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
}

void TextWindow::stayInFrontOf(QWidget* newcomer)
{
    // The offscreen platform of the tests has no stacking order to keep.
    if (newcomer && newcomer != this && QGuiApplication::platformName() != QLatin1String("offscreen"))
        new FrontKeeper(this, newcomer);
}

void TextWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Gone for its users at once, though Qt deletes it a little later: the
    // next use makes a new window.
    if (event->isAccepted() && m_openSlot && *m_openSlot == this)
        *m_openSlot = nullptr;
}
