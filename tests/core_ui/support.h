#pragma once

// Helpers shared by the window tests of the application core.

#include "core/ui/mainaccess.h"
#include "core/ui/textarea.h"
#include "core/ui/wnd_messaging.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>

namespace coreUiTest {

// The temporary folder this test binary was given (its own TMPDIR).
std::string tmpDir();
// A fresh empty folder inside it.
QString freshFolder(const QString& name);

// Closes the message window and lets Qt delete it, as the user's close would.
inline void closeMessageWindow()
{
    if (wnd_messaging* w = wnd_messaging::existing())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The whole text of the message window, or a null text when none is open.
inline QString messageWindowText()
{
    wnd_messaging* w = wnd_messaging::existing();
    return w ? w->EditField1()->text() : QString();
}

// Runs action on the next modal dialog as soon as it is up (QDialog::exec
// and QMessageBox::exec run their own loop, so the action is queued).
inline void onNextModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// Sets the corpus encoding code of the settings record for one test.
class EncodingScope {
public:
    explicit EncodingScope(const std::string& code) : m_old(mainWindow().self_prefs().str_pm_encoding)
    {
        mainWindow().self_prefs().str_pm_encoding = code;
    }
    ~EncodingScope() { mainWindow().self_prefs().str_pm_encoding = m_old; }

private:
    std::string m_old;
};

// Receives the URLs the program asks the desktop to open
// (QDesktopServices::setUrlHandler(scheme, &catcher, "open")).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace coreUiTest
