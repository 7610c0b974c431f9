#pragma once

// A real X server (Xvfb) with a window manager (openbox) of the test
// program's own, on a display number the server picks itself, and the X
// tools that read back what the server and the window manager made of the
// program's windows.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <vector>

class QWidget;

namespace x11 {

class XSession {
public:
    // Starts Xvfb and, when asked, openbox; sets DISPLAY. Throws with the
    // reason when either does not come up.
    explicit XSession(bool withWindowManager);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const QString& display() const { return m_display; }

private:
    void stop(pid_t& pid);

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    QString m_display;
};

// Runs an X tool on the test display; its standard output.
QString runTool(const QString& program, const QStringList& arguments);

// Client windows from bottom to top, as the window manager stacks them.
std::vector<unsigned long> stackingOrder();
// The window the window manager holds active (0: none).
unsigned long activeWindow();
// The window a window is transient for, as the window manager reads it (0: none).
unsigned long transientFor(unsigned long window);
// Whether the window is mapped and viewable.
bool isViewable(unsigned long window);
// The window's inner area in root coordinates, as the X server reports it.
QRect rootGeometry(unsigned long window);
// The title as the window manager reads it: _NET_WM_NAME, else WM_NAME;
// a null text when the window has neither.
QString windowName(unsigned long window);

// The native window of a top-level widget.
unsigned long xid(const QWidget* window);

// Input as the user gives it: through the X server, so that the window
// manager sees it as well.
void click(const QPoint& rootPosition);
void doubleClick(const QPoint& rootPosition);
void pressKeys(const QString& keys); // xdotool notation, e.g. "ctrl+r"

} // namespace x11
