#include "engine/ui/wnd_samples.h"

#include "core/ui/menubars.h"
#include "core/ui/messagingclass.h"
#include "core/ui/textarea.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>

namespace {

// The text area is locked to all four edges: margins of 5 left, 6 top,
// 12 right and 20 bottom as the window grows and shrinks.
class SamplesContent : public QWidget {
public:
    explicit SamplesContent(QWidget* parent) : QWidget(parent) {}
    QWidget* area = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (area)
            area->setGeometry(5, 6, qMax(0, width() - 5 - 12), qMax(0, height() - 6 - 20));
    }
};

QPointer<wnd_samples>& openWindow()
{
    static QPointer<wnd_samples> window;
    return window;
}

// The message channel hands sample text to this window; core knows it only
// through the sink.
[[maybe_unused]] const bool sinkRegistered = [] {
    setSampleWindowSink(&wnd_samples::showSample);
    return true;
}();

} // namespace

wnd_samples::wnd_samples()
    : QMainWindow(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("wnd_samples");
    setWindowTitle("Samples");
    MenuBar_gen(menuBar());

    auto* content = new SamplesContent(this);
    setCentralWidget(content);
    m_editField1 = new TextArea(content);
    m_editField1->setObjectName("EditField1");
    // "Ariel" is no font here; the nearest sans-serif stands in for it.
    QFont font("Arial", 10);
    font.setStyleHint(QFont::SansSerif);
    m_editField1->setFont(font);
    m_editField1->setTabChangesFocus(false);
    m_editField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editField1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette colours = m_editField1->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    // The selection shows only while the area has the focus.
    colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    m_editField1->setPalette(colours);
    m_editField1->setGeometry(5, 6, 583, 478);
    content->area = m_editField1;

    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(600, 504 + menuBar()->sizeHint().height());
}

wnd_samples* wnd_samples::instance()
{
    auto& window = openWindow();
    if (!window) {
        window = new wnd_samples;
        window->show();
    }
    return window;
}

wnd_samples* wnd_samples::existing()
{
    return openWindow();
}

void wnd_samples::showSample(const QString& text)
{
    instance()->EditField1()->setText(text);
    instance()->showInFront();
}

QAction* wnd_samples::menuItem(const QString& name) const
{
    return ::menuItem(this, name);
}

void wnd_samples::showInFront()
{
    if (isMinimized())
        showNormal();
    show();
    // The offscreen platform of the tests has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
}

void wnd_samples::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Gone for its users at once, though Qt deletes it a little later: the
    // next sample makes a new window.
    if (event->isAccepted() && openWindow() == this)
        openWindow() = nullptr;
}
