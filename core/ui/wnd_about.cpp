/*
 * Builds the fixed-size, white about window from three plain-text labels. At most one exists: a
 * static guarded pointer holds it, instance makes one when it is null, and closeEvent clears it.
 * The contact label acts as a link. The event filter gives it a pointing-hand cursor and turns a
 * press into StaticText2_MouseDown. That starts the opener detached with a mailto address and, if
 * the start fails, puts the address in the message channel.
 */
#include "core/ui/wnd_about.h"

#include "core/detachedstart.h"
#include "core/ui/labelfit.h"
#include "core/ui/mymodule.h"
#include "core/ui/windowtitle.h"

#include <cerrno>
#include <cstring>

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QCloseEvent>
#include <QPointer>

namespace {

// A QPointer, so it turns null by itself once Qt deletes the closed window. closeEvent clears it
// before then.
QPointer<wnd_about>& openWindow()
{
    static QPointer<wnd_about> window;
    return window;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(x, y, w, h);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

} // namespace

QString wnd_about::contactAddress()
{
    return QStringLiteral("questions@tavelin.example");
}

QString wnd_about::aboutText()
{
    return QStringLiteral("Tavelin\r"
                          "\r"
                          "OS X Concordance package\r"
                          "\r"
                          "2024\r"
                          "The Tavelin Project\r"
                          "Burlington, Vermont\r"
                          "\r"
                          "Free to copy and pass on, unchanged and free of charge, under the Tavelin Project's name.\r"
                          "\r"
                          "Requirements:\r"
                          "Mac OS 10.6 or higher\r"
                          "Windows: XP and ActiveState's \r"
                          " ActivePerl 5.8.8 MSWIN32-x86");
}

wnd_about::wnd_about()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("wnd_about");
    // The title is empty, so setShownWindowTitle puts a lone blank on the native window. It comes
    // after the flags set in the initializer list.
    setShownWindowTitle(this, QString());
    setFixedSize(502, 300);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    m_label1 = makeLabel(this, "StaticText1", "Direct all questions to:", 20, 273, 148, 20);

    m_label2 = makeLabel(this, "StaticText2", contactAddress(), 180, 273, 205, 20);
    QPalette blue = m_label2->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_label2->setPalette(blue);
    QFont underlined = m_label2->font();
    underlined.setUnderline(true);
    m_label2->setFont(underlined);
    m_label2->installEventFilter(this);

    QString text = aboutText();
    // The stored text separates its lines with CR. As LF they become the line breaks the wrapped
    // label lays out.
    text.replace(QChar(u'\r'), QChar(u'\n'));
    m_label3 = makeLabel(this, "StaticText3", text, 20, 14, 462, 247);
    m_label3->setWordWrap(true);
    for (QLabel* label : {m_label1, m_label2, m_label3})
        fitLabelToText(label);
}

wnd_about* wnd_about::instance()
{
    auto& window = openWindow();
    if (!window) {
        window = new wnd_about;
        // It is shown only when it is made. showAbout shows, raises and activates it on every
        // call.
        window->show();
    }
    return window;
}

void wnd_about::showAbout()
{
    wnd_about* about = instance();
    about->show();
    about->raise();
    about->activateWindow();
}

std::vector<std::string>& wnd_about::mailOpener()
{
    static std::vector<std::string> argv{"xdg-open"};
    return argv;
}

// Started and let be, as every hand-off to the desktop is: the mail program
// belongs to the user and may stay open after the program ends. A failure
// to start the opener names the address, so the user can write by hand.
void wnd_about::StaticText2_MouseDown()
{
    // This is a copy, so adding the address leaves the shared opener vector as it was for the next
    // click and for tests.
    std::vector<std::string> argv = mailOpener();
    if (argv.empty())
        return;
    const std::string program = argv.front();
    const std::string address = contactAddress().toStdString();
    argv.push_back("mailto:" + address);
    const detachedStart::Outcome outcome = detachedStart::start(argv);
    if (outcome.started())
        return;
    // ENOENT means the opener program itself was not found, so the message says it is not
    // available instead of giving strerror's text.
    if (outcome.errorNumber == ENOENT)
        myModule::output("Could not start a new e-mail: " + program + " is not available on this system. Write to "
                         + address);
    else
        myModule::output("Could not start a new e-mail with " + program + " (" + std::strerror(outcome.errorNumber)
                         + "). Write to " + address);
}

bool wnd_about::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label2) {
        if (event->type() == QEvent::Enter) {
            m_label2->setCursor(Qt::PointingHandCursor);
        } else if (event->type() == QEvent::MouseButtonPress) {
            StaticText2_MouseDown();
            // The press is consumed here and never reaches the label.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void wnd_about::closeEvent(QCloseEvent* event)
{
    // The base handler settles acceptance first. The slot is cleared only if the close goes ahead
    // and the slot still holds this window.
    QWidget::closeEvent(event);
    // Gone for its users at once, though Qt deletes it a little later: the
    // next use makes a new window.
    if (event->isAccepted() && openWindow() == this)
        openWindow() = nullptr;
}
