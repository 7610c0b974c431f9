/*
 * Starts Xvfb and, when asked, openbox as child processes, waits for each to show it is ready, and
 * stops them in the destructor, window manager first. The constructor sets DISPLAY, so it has to
 * run before Qt connects or any tool here is run. Every query and input function shells out
 * through runTool to xprop, xwininfo or xdotool and parses the printed text. Window ids are pulled
 * out as the hexadecimal numbers in that output, and 0 stands for none.
 */
#include "x11/xsession.h"

#include "common/patience.h"

#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace x11 {

namespace {

// A child that dies with the test program, however that ends.
pid_t spawn(const std::vector<std::string>& argv, int keepFd = -1)
{
    // The child is set up between fork and execvp, so the settings below touch only the child and
    // not the test program.
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // The kernel sends the child SIGKILL when the parent dies, so a crashed or killed test run
        // leaves no Xvfb or openbox behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The pipe is made with O_CLOEXEC, so this clears the flag in the child alone and only the
        // fd passed here survives the exec.
        if (keepFd >= 0) {
            const int flags = fcntl(keepFd, F_GETFD);
            fcntl(keepFd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execvp looks the program up on PATH.
        execvp(args[0], args.data());
        // Reached only when exec fails. _exit skips the forked copy's destructors and atexit
        // handlers, and the caller still gets a pid, whose exit status is 127.
        _exit(127);
    }
    return pid;
}

// Polls until ready() holds or the ceiling is reached.
template <class Ready>
bool waitUntil(Ready ready, int ceilingMs)
{
    // Checks every 20 ms. A ceiling of 30000 gives at most 1500 checks inside the loop.
    for (int waited = 0; waited < ceilingMs; waited += 20) {
        if (ready())
            return true;
        usleep(20 * 1000);
    }
    // One last check after the ceiling, so a condition that came true during the final sleep still
    // counts.
    return ready();
}

// Gives the first hexadecimal number in the tool output, or 0 when there is none. For example,
// "window id # 0x1a00007" gives 0x1a00007.
unsigned long firstWindowId(const QString& text)
{
    static const QRegularExpression id("0x[0-9a-fA-F]+");
    const QRegularExpressionMatch m = id.match(text);
    return m.hasMatch() ? m.captured(0).toULong(nullptr, 16) : 0;
}

// The id in the form the X tools take, for example 255 becomes "0xff".
QString hex(unsigned long window)
{
    return "0x" + QString::number(window, 16);
}

} // namespace

XSession::XSession(bool withWindowManager)
{
    int fds[2];
    // O_CLOEXEC keeps both ends out of every child except where spawn clears it for Xvfb's write
    // end.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    // With -displayfd, Xvfb picks a free display number itself and writes it, followed by a
    // newline, to the given fd.
    m_server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                      "tcp", "-noreset"},
                     fds[1]);
    // The parent closes its own write end, so the read below sees end of file if Xvfb dies without
    // writing.
    close(fds[1]);
    std::string number;
    // Reads one byte at a time until the newline, end of file, a read error, or 30 s with nothing
    // to read.
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not report a display (is the xvfb package installed?)");
    m_display = ":" + QString::fromStdString(number);
    // Set before openbox, the xprop checks and QApplication start, so all of them connect to this
    // display.
    setenv("DISPLAY", m_display.toUtf8().constData(), 1);

    if (!withWindowManager)
        return;
    m_windowManager = spawn({"openbox", "--sm-disable"});
    const bool managing = waitUntil(
        [] {
            // A window manager marks the root window with _NET_SUPPORTING_WM_CHECK, and finding a
            // window id there counts as openbox having taken over.
            return firstWindowId(runTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})) != 0;
        },
        30000);
    if (!managing)
        throw std::runtime_error("openbox did not take over the display (is the openbox package installed?)");
}

XSession::~XSession()
{
    // The window manager is stopped before the server it is a client of.
    stop(m_windowManager);
    stop(m_server);
}

void XSession::stop(pid_t& pid)
{
    // A pid of -1 means the process was never started or has already been stopped.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    // Gives the process 10 s to exit on SIGTERM and reaps it. After that it is killed, and the
    // blocking waitpid reaps it.
    if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Resetting the pid makes a second stop of the same process do nothing.
    pid = -1;
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // A tool that hangs is killed and turned into an exception. The exit code is not checked, so a
    // failing tool yields whatever it printed.
    if (!tool.waitForFinished(testSupport::kEventWaitMs)) {
        tool.kill();
        tool.waitForFinished();
        throw std::runtime_error((program + " did not finish").toStdString());
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

std::vector<unsigned long> stackingOrder()
{
    const QString text = runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    std::vector<unsigned long> windows;
    static const QRegularExpression id("0x[0-9a-fA-F]+");
    // Collects every hexadecimal id in the order xprop lists them.
    for (const QRegularExpressionMatch& m : id.globalMatch(text))
        windows.push_back(m.captured(0).toULong(nullptr, 16));
    return windows;
}

unsigned long activeWindow()
{
    return firstWindowId(runTool("xprop", {"-root", "_NET_ACTIVE_WINDOW"}));
}

unsigned long transientFor(unsigned long window)
{
    return firstWindowId(runTool("xprop", {"-id", hex(window), "WM_TRANSIENT_FOR"}));
}

bool isViewable(unsigned long window)
{
    // A window that xwininfo cannot find prints no map state and so counts as not viewable.
    return runTool("xwininfo", {"-id", hex(window)}).contains("Map State: IsViewable");
}

QRect rootGeometry(unsigned long window)
{
    const QString text = runTool("xwininfo", {"-id", hex(window)});
    const auto field = [&](const char* name) {
        // The pattern allows a minus sign for windows placed partly off the screen. For example,
        // "Width: 640" gives 640.
        const QRegularExpression re(QString::fromLatin1(name) + R"(:\s*(-?\d+))");
        const QRegularExpressionMatch m = re.match(text);
        // A field that is missing becomes -100000, which is far outside any place on the screen.
        return m.hasMatch() ? m.captured(1).toInt() : -100000;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

QString windowName(unsigned long window)
{
    // _NET_WM_NAME is tried first. A property that is not set prints no ' = "' and moves on to
    // WM_NAME.
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
        const QString text = runTool("xprop", {"-id", hex(window), property});
        // _NET_WM_NAME(UTF8_STRING) = "text"
        const int equals = text.indexOf(" = \"");
        if (equals < 0)
            continue;
        // Skips the four characters ' = "'. A title set to empty prints `= ""`, leaves a single
        // quote mark, and after the chop becomes an empty, not null, string.
        QString value = text.mid(equals + 4).trimmed();
        if (value.endsWith('"'))
            value.chop(1);
        return value;
    }
    return QString();
}

unsigned long xid(const QWidget* window)
{
    // window() maps any widget to its top-level, and winId() gives that top-level's native window,
    // creating one if it has none.
    return static_cast<unsigned long>(window->window()->winId());
}

void click(const QPoint& at)
{
    // --sync waits until the pointer has reached the point before the click is sent.
    runTool("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

void doubleClick(const QPoint& at)
{
    // Sends two clicks of button 1 that are 80 ms apart.
    runTool("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
                        "--repeat", "2", "--delay", "80", "1"});
}

void pressKeys(const QString& keys)
{
    // --clearmodifiers keeps modifier keys that are already held from mixing into the keys sent.
    runTool("xdotool", {"key", "--clearmodifiers", keys});
}

} // namespace x11
