// The watch on the help opener: the pipe end that tells how the opener
// ended is closed however the watch ends.

#include "common/patience.h"
#include "support.h"

#include "common/processes.h"
#include "core/ui/resources.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace coreUiTest;

namespace {

// The watch that openHelpPage has just set up: the one notifier of the
// application that was not there before.
QSocketNotifier* newWatch(const QList<QSocketNotifier*>& before)
{
    for (QSocketNotifier* notifier : QCoreApplication::instance()->findChildren<QSocketNotifier*>())
        if (!before.contains(notifier))
            return notifier;
    return nullptr;
}

// The open pipe a descriptor number stands for; a number that is closed,
// or reused for something else, no longer names it.
struct OpenPipe {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;

    static OpenPipe of(int fd)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
            return {};
        return {fd, st.st_dev, st.st_ino};
    }
    bool stillOpen() const
    {
        struct stat st {};
        return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode;
    }
};

TEST(HelpOpenerWatch, ThePipeEndIsClosedWhenTheOpenerEndsAndWhenTheWatchGoesFirst)
{
    const QString page = freshFolder("helpopener") + "/index.html";

    // The opener ends in failure: the user reads why, and the pipe is gone.
    {
        std::vector<std::string> said;
        const auto before = QCoreApplication::instance()->findChildren<QSocketNotifier*>();
        resources::openHelpPage(page, {"sh", "-c", "exit 3"}, [&](const std::string& text) { said.push_back(text); });
        QSocketNotifier* watch = newWatch(before);
        ASSERT_NE(watch, nullptr);
        const OpenPipe pipe = OpenPipe::of(static_cast<int>(watch->socket()));
        ASSERT_TRUE(pipe.stillOpen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !said.empty(); }, testSupport::kEventWaitMs));
        EXPECT_EQ(said, std::vector<std::string>{"Could not show the help page: sh ended with exit status 3. The page "
                                                 "is in " + page.toStdString()});
        EXPECT_FALSE(pipe.stillOpen());
    }

    // The watch goes while the opener still runs (as at the program's end,
    // with the application object): the pipe goes with it.
    {
        const QString note = freshFolder("helpopener") + "/pid";
        const auto before = QCoreApplication::instance()->findChildren<QSocketNotifier*>();
        resources::openHelpPage(page, {"sh", "-c", "echo $$ > \"$1\"; exec sleep 300", "opener", note.toStdString()},
                                [](const std::string&) {});
        QSocketNotifier* watch = newWatch(before);
        ASSERT_NE(watch, nullptr);
        const OpenPipe pipe = OpenPipe::of(static_cast<int>(watch->socket()));
        ASSERT_TRUE(pipe.stillOpen());
        std::string pid;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                pid = readAll(note).toStdString();
                return !pid.empty() && pid.back() == '\n';
            },
            testSupport::kEventWaitMs));
        delete watch;
        EXPECT_FALSE(pipe.stillOpen());
        ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
    }
}

} // namespace
