// Quit and the termination signals while a results window's Send waits on a
// mail server that has fallen silent: the program ends at once, as it does
// without a send, instead of waiting for the server (two minutes before).

#include "common/patience.h"
#include "e2e/harness.h"

#include "results/smtpserver.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(MailQuit, QuitAndTerminationSignalsNeverWaitOnAStalledMailServer)
{
    for (const char* how : {"quit", "SIGTERM"}) {
        SCOPED_TRACE(how);
        // The server keeps the message and never answers it.
        fixture::SmtpServer server({"--stall", "end"});
        ASSERT_TRUE(server.ready());
        fixture::TempDir tmp;
        e2e::ProgramProcess program(TAVELIN_E2E_MAIL_PROGRAM, {QString::number(server.port())}, tmp.file("program"));
        ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return server.received(1, std::chrono::milliseconds(0)).size() == 1; }, testSupport::kEventWaitMs))
            << program.process().readAllStandardError().toStdString();
        QTest::qWait(200);

        QElapsedTimer clock;
        clock.start();
        if (std::string(how) == "quit")
            program.process().write("quit\n");
        else
            ::kill(program.pid(), SIGTERM);
        ASSERT_TRUE(program.process().waitForFinished(testSupport::kEventWaitMs));
        // Far below the server's silence and curl's own two-minute wait for
        // an answer.
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

} // namespace
