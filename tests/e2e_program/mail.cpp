// The program as a user starts it, with a results window whose Send waits
// on a mail server, for the end-to-end tests that end the program from
// outside (Quit, signals) while the server keeps it waiting.
//
//   tavelin_e2e_mail_program <port of an SMTP server on 127.0.0.1>
//
// Starts like the program, opens a results window, sends the message
// window's text to the server and then does what its standard input says:
// "quit" chooses File > Quit. It prints "sending" once Send is pressed.

#include "app/startup.h"
#include "core/ui/app.h"
#include "mainwindow/ui/wnd_main.h"
#include "results/ui/smtpsocket.h"
#include "results/ui/wnd_results.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <SMTP port>\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    App app(argc, argv);

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &commands, [&commands] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            commands.setEnabled(false);
            return;
        }
        if (std::string(buffer, static_cast<std::size_t>(got)).find("quit") == std::string::npos)
            return;
        if (wnd_main* main = wnd_main::existing())
            if (auto* quit = main->menuBar()->findChild<QAction*>("FileQuit"))
                quit->trigger();
    });

    return app.run([&] {
        installSubsystems();
        wnd_main::instance()->show();
        SMTPSocket::setTestOverrides(port, {});
        auto* results = new wnd_results;
        results->show();
        results->ef_smtpserver->setText("127.0.0.1");
        results->ef_emailfrom->setText("ann@example.org");
        results->ef_emailto->setText("bob@example.org");
        results->PushButton3->click();
        std::printf("sending\n");
        std::fflush(stdout);
    });
}
