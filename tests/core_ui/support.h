#pragma once

// Helpers shared by the window tests of the application core.

#include "common/uitestsupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>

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

// The file's bytes; a marker when it cannot be read, so that two unreadable
// files never compare equal.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

using uiTest::messageWindowText;
using uiTest::onNextModal;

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

} // namespace coreUiTest
