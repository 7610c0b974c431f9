// The program as a user starts it, with one search already under way, for
// the end-to-end tests that end the program from outside (Quit, signals,
// kill -9, a lost X server).
//
//   tavelin_e2e_program <corpus folder> <regular expression>
//
// Starts like the program, loads the folder, searches for the expression
// with regular expressions on, and then does what its standard input says:
// "quit" chooses File > Quit, "excel" chooses File > "Send All Data to
// Excel" in the results window. It prints "searching" when the search
// starts, "file N" when the run has come to the file at position N,
// "results" when the results window is shown, and "message: " and each
// line the message window gains.

#include "app/startup.h"
#include "core/ui/activerun.h"
#include "core/ui/app.h"
#include "engine/ui/wnd_processing_progress.h"
#include "core/ui/wnd_messaging.h"
#include "core/ui/textarea.h"
#include "mainwindow/ui/wnd_main.h"
#include "results/ui/wnd_results.h"
#include "settings/ui/palettes.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <regular expression>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const QString pattern = QString::fromLocal8Bit(argv[2]);
    App app(argc, argv);

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &commands, [&commands] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            commands.setEnabled(false);
            return;
        }
        const std::string said(buffer, static_cast<std::size_t>(got));
        if (said.find("excel") != std::string::npos) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* results = qobject_cast<wnd_results*>(w); results && results->isVisible())
                    if (QAction* item = results->menuItem("FileSendDatatoExcel")) {
                        results->activateWindow();
                        item->trigger();
                        break;
                    }
        }
        if (said.find("quit") == std::string::npos)
            return;
        // File > Quit of the main window's own menu bar.
        if (wnd_main* main = wnd_main::existing())
            if (auto* quit = main->menuBar()->findChild<QAction*>("FileQuit"))
                quit->trigger();
    });

    return app.run([&] {
        installSubsystems();
        wnd_main* main = wnd_main::instance();
        main->show();
        main->self_prefs().bool_cb_useregex = true;
        wnd_search_prefs::instance()->update_controls();
        main->loadFolder(folder);
        auto* waitForLoad = new QTimer(&app);
        QObject::connect(waitForLoad, &QTimer::timeout, waitForLoad, [waitForLoad, pattern] {
            if (activeRun::running())
                return;
            waitForLoad->stop();
            wnd_main* main = wnd_main::instance();
            main->ef_regex->setText(pattern);
            main->doSearch();
            std::printf("searching\n");
            std::fflush(stdout);
        });
        // Files are searched ahead of the one the run loads: the progress
        // window's counter says which one the run itself has come to.
        auto* watchProgress = new QTimer(&app);
        auto shown = std::make_shared<QString>();
        QObject::connect(watchProgress, &QTimer::timeout, watchProgress, [shown] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<wnd_processing_progress*>(w);
                if (!progress || !progress->isVisible() || progress->Counter()->text() == *shown)
                    continue;
                *shown = progress->Counter()->text();
                std::printf("file %s\n", shown->toUtf8().constData());
                std::fflush(stdout);
            }
        });
        watchProgress->start(10);
        auto* watchResults = new QTimer(&app);
        QObject::connect(watchResults, &QTimer::timeout, watchResults, [watchResults] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<wnd_results*>(w) && w->isVisible()) {
                    watchResults->stop();
                    std::printf("results\n");
                    std::fflush(stdout);
                    return;
                }
        });
        watchResults->start(10);
        auto* watchMessages = new QTimer(&app);
        auto seen = std::make_shared<qsizetype>(0);
        QObject::connect(watchMessages, &QTimer::timeout, watchMessages, [seen] {
            wnd_messaging* messages = wnd_messaging::existing();
            const QString text = messages ? messages->EditField1()->text() : QString();
            if (text.size() < *seen)
                *seen = 0;
            if (text.size() == *seen)
                return;
            for (const QString& line : text.mid(*seen).split(QChar(u'\r')))
                if (!line.isEmpty())
                    std::printf("message: %s\n", line.toUtf8().constData());
            std::fflush(stdout);
            *seen = text.size();
        });
        watchMessages->start(10);
        waitForLoad->start(20);
    });
}
