#include "core/ui/wnd_messaging.h"

#include "core/ui/menubars.h"
#include "core/ui/mymodule.h"
#include "core/ui/textarea.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QCloseEvent>
#include <QPointer>
#include <QResizeEvent>

namespace {

// The text area keeps margins of 5 left, 6 top, 0 right and 20 bottom as
// the window grows and shrinks.
class MessageContent : public QWidget {
public:
    explicit MessageContent(QWidget* parent) : QWidget(parent) {}
    QWidget* area = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (area)
            area->setGeometry(5, 6, qMax(0, width() - 5), qMax(0, height() - 6 - 20));
    }
};

QPointer<wnd_messaging>& openWindow()
{
    static QPointer<wnd_messaging> window;
    return window;
}

} // namespace

wnd_messaging::wnd_messaging()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("wnd_messaging");
    setWindowTitle("Tavelin Message Window");

    MenuBar_wnd_messaging(menuBar());
    connect(FileSaveWindowContents(), &QAction::triggered, this, [this] { _FileSaveWindowContents_Action(); });

    auto* content = new MessageContent(this);
    setCentralWidget(content);
    m_editField1 = new TextArea(content);
    m_editField1->setObjectName("EditField1");
    // "Ariel" is no font here; the nearest sans-serif stands in for it.
    QFont font("Arial", 10);
    font.setStyleHint(QFont::SansSerif);
    m_editField1->setFont(font);
    m_editField1->setTabChangesFocus(false);
    m_editField1->setGeometry(5, 6, 585, 478);
    content->area = m_editField1;

    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(590, 504 + menuBar()->sizeHint().height());
    m_editField1->setFocus();
}

wnd_messaging* wnd_messaging::instance()
{
    auto& window = openWindow();
    if (!window) {
        window = new wnd_messaging;
        window->show();
    }
    return window;
}

wnd_messaging* wnd_messaging::existing()
{
    return openWindow();
}

QAction* wnd_messaging::menuItem(const QString& name) const
{
    return ::menuItem(this, name);
}

void wnd_messaging::showInFront()
{
    if (isMinimized())
        showNormal();
    show();
    // The offscreen platform of the tests has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
}

bool wnd_messaging::_FileSaveWindowContents_Action()
{
    myModule::saveTextToFile(instance()->EditField1()->text());
    return true;
}

void wnd_messaging::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Gone for its users at once, though Qt deletes it a little later: the
    // next use makes a new window.
    if (event->isAccepted() && openWindow() == this)
        openWindow() = nullptr;
}
