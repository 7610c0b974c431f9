// The program as a user starts it, doing one thing a user does, for the
// end-to-end tests that watch or end the program from outside (Quit,
// closing the main window, signals, kill -9, a lost X server).
//
//   tavelin_e2e_program <corpus folder> <regular expression> [what]
//   tavelin_e2e_program --viewer <database file>
//
// Starts like the program and loads the folder; then, by what:
//   search (the default)  searches for the expression, regular expressions on
//   sample                samples the expression
//   typetoken             Get Type/Token, the box answered "-1"
//   ask-typetoken         Get Type/Token, the box left up
//   concord               Concordance Counts over every file of the folder
//   load                  nothing more
//   wait                  nothing at all: not even the folder is loaded
// With --viewer it opens the database in the saved-database viewer through
// File > "Open an SQLite Database ...".
//
// Then it does what its standard input says, one command a line:
//   quit         File > Quit of the main window's menu bar (of another
//                window's once the main window is closed)
//   close-main   closes the main window as its close box does
//   cancel       presses Cancel in the progress window
//   excel        File > "Send All Data to Excel" of the results window
//   help         Help > "Tavelin Site" of the main window
//   load         loads the folder (as the folder dialog answered with it)
//   search       searches again once no run is active, every earlier results
//                window left open
//   ok           presses OK in the message box that waits for the user, and
//                says "answered" once no run is active any more
//   clone-alter P  Clone and Alter Field in the results window: the column
//                "match" into the new column "altered" by the pattern P and
//                the replacement "[$1]"; a message box it shows is answered
//                OK once its text is printed as "box: TEXT"
//   message T    puts the text T in the message window, as every message
//                of the program reaches it
//
// It prints "searching" (or "started") when the run has been started,
// "file N" when the run has come to the file at position N, "shown CLASS"
// when a window of that class comes onto the screen, "loading" before the
// folder load and the viewer's opening begin, and "message: " and each line
// the message window gains, on the way out too. Clone and Alter Field
// prints "altering" when it is pressed, "altered" when it has returned and
// then "columns: " and the columns of table1, joined by ",".

#include "app/startup.h"
#include "core/database.h"
#include "core/dbmodule.h"
#include "core/ui/activerun.h"
#include "core/ui/app.h"
#include "core/ui/filedialogs.h"
#include "core/ui/inputbox.h"
#include "core/ui/messagingclass.h"
#include "core/ui/mymodule.h"
#include "core/ui/textarea.h"
#include "core/ui/wnd_messaging.h"
#include "engine/ui/wnd_processing_progress.h"
#include "mainwindow/otherruns.h"
#include "mainwindow/ui/menubar_main.h"
#include "mainwindow/ui/wnd_main.h"
#include "results/ui/wnd_results.h"
#include "settings/ui/fielddialogs.h"
#include "settings/ui/palettes.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::string g_folder;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

wnd_processing_progress* progressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<wnd_processing_progress*>(w); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// Tells of every window that comes onto the screen (a window the program
// keeps off it on the way out is not one).
class ShownWindows : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && !w->testAttribute(Qt::WA_DontShowOnScreen)
                && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                say(std::string("shown ") + w->metaObject()->className());
        }
        return false;
    }
};

// Clone and Alter Field as a user does it in the results window: the
// dialog answered, and any box it brings up read and answered OK.
void cloneAndAlter(const QString& pattern)
{
    wnd_results* results = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<wnd_results*>(w); candidate && candidate->isVisible())
            results = candidate;
    if (!results) {
        say("no results window");
        return;
    }
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [pattern] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* add = qobject_cast<wnd_add_field*>(modal)) {
            add->pm_columns->setCurrentText("match");
            add->ef_columnname->setText("altered");
            add->ef_target->setText(pattern);
            add->ef_replacement->setText("[$1]");
            add->PushButton1->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            say("box: " + box->text().toStdString());
            box->accept();
        }
    });
    answer.start(10);
    say("altering");
    results->pb_wnd_clone_field1->click();
    answer.stop();
    say("altered");
    std::string columns;
    if (results->mydb && results->mydb->db)
        for (const std::string& name : results->mydb->db->columnNames("table1"))
            columns += (columns.empty() ? "" : ",") + name;
    say("columns: " + columns);
}

void command(const std::string& line)
{
    if (line == "quit") {
        // File > Quit of the main window's own menu bar, or of another
        // window's once the main window is closed.
        QList<QWidget*> windows{wnd_main::existing()};
        windows += QApplication::topLevelWidgets();
        for (QWidget* w : windows) {
            if (!w || !w->isVisible())
                continue;
            if (auto* quit = w->findChild<QAction*>("FileQuit")) {
                quit->trigger();
                return;
            }
        }
        // Only a window without a menu bar is open (a progress window).
        App::quitProgram();
    } else if (line == "close-main") {
        if (wnd_main* main = wnd_main::existing()) {
            const bool during = activeRun::running();
            main->close();
            say(during ? "closed the main window during the run" : "closed the main window");
        }
    } else if (line == "cancel") {
        if (wnd_processing_progress* progress = progressWindow())
            progress->CancelButton()->click();
    } else if (line == "help") {
        menuBarMain::item("HelpTavelinsite")->trigger();
    } else if (line == "search") {
        // Once the run before has ended (its window shows before it logs).
        auto* waitForRun = new QTimer(qApp);
        QObject::connect(waitForRun, &QTimer::timeout, waitForRun, [waitForRun] {
            if (activeRun::running())
                return;
            waitForRun->deleteLater();
            if (wnd_main* main = wnd_main::existing()) {
                main->doSearch();
                say("searching");
            }
        });
        waitForRun->start(20);
    } else if (line == "ok") {
        // The run may write its message before its box comes up.
        auto* answer = new QTimer(qApp);
        QObject::connect(answer, &QTimer::timeout, answer, [answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->button(QMessageBox::Ok)->click();
            } else if (!activeRun::running()) {
                answer->deleteLater();
                say("answered");
            }
        });
        answer->start(20);
    } else if (line.rfind("clone-alter ", 0) == 0) {
        cloneAndAlter(QString::fromStdString(line.substr(12)));
    } else if (line.rfind("message ", 0) == 0) {
        myModule::m().put(line.substr(8));
    } else if (line == "load") {
        if (wnd_main* main = wnd_main::existing())
            main->loadFolder(g_folder);
    } else if (line == "excel") {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* results = qobject_cast<wnd_results*>(w); results && results->isVisible())
                if (QAction* item = results->menuItem("FileSendDatatoExcel")) {
                    results->activateWindow();
                    item->trigger();
                    return;
                }
    }
}

// Starts what the test asked for once the folder is loaded.
void begin(const std::string& what, const QString& pattern)
{
    wnd_main* main = wnd_main::instance();
    main->ef_regex->setText(pattern);
    if (what == "search") {
        main->doSearch();
        say("searching");
    } else if (what == "sample") {
        // Every file, so that the run lasts as long as a search does.
        main->self_prefs().str_ef_randomsample = "-1";
        wnd_sampling_prefs::instance()->update_controls();
        main->doSample();
        say("started");
    } else if (what == "typetoken" || what == "ask-typetoken") {
        if (what == "typetoken") {
            // The box answered as a user types "-1" and presses OK.
            QTimer::singleShot(0, [] {
                if (auto* box = qobject_cast<InputBox*>(QApplication::activeModalWidget())) {
                    box->EF_respuesta()->setText("-1");
                    box->PushButton1()->click();
                }
            });
        }
        say("started");
        menuBarMain::item("OperationsGetTypeToken")->trigger();
    } else if (what == "concord") {
        main->lb_files->selectAll();
        menuBarMain::item("OperationsConcordanceCountsselectedfiles")->trigger();
        say("started");
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool viewer = argc == 3 && std::string(argv[1]) == "--viewer";
    if (!viewer && (argc < 3 || argc > 4)) {
        std::fprintf(stderr,
                     "usage: %s <corpus folder> <regular expression> [search|sample|typetoken|ask-typetoken|concord|"
                     "load|wait]\n       %s --viewer <database file>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::string folder = argv[viewer ? 2 : 1];
    const QString pattern = QString::fromLocal8Bit(argv[2]);
    const std::string what = argc == 4 ? argv[3] : "search";
    g_folder = folder;
    App app(argc, argv);
    ShownWindows shown;
    app.installEventFilter(&shown);

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    auto pending = std::make_shared<std::string>();
    QObject::connect(&commands, &QSocketNotifier::activated, &commands, [&commands, pending] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            commands.setEnabled(false);
            return;
        }
        pending->append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending->find('\n')) != std::string::npos;) {
            const std::string line = pending->substr(0, end);
            pending->erase(0, end + 1);
            command(line);
        }
    });

    return app.run([&] {
        installSubsystems();
        wnd_main* main = wnd_main::instance();
        main->show();
        if (viewer) {
            fileDialogs::setOpenChooser([path = QString::fromLocal8Bit(folder.c_str())](const QString&) { return path; });
            QTimer::singleShot(0, [] {
                say("loading");
                menuBarMain::item("FileOpenaSQLitedatabase")->trigger();
            });
            return;
        }
        main->self_prefs().bool_cb_useregex = true;
        wnd_search_prefs::instance()->update_controls();
        if (what != "wait") {
            say("loading");
            main->loadFolder(folder);
        }
        if (what == "load")
            return;
        auto* waitForLoad = new QTimer(&app);
        QObject::connect(waitForLoad, &QTimer::timeout, waitForLoad, [waitForLoad, what, pattern] {
            if (activeRun::running())
                return;
            waitForLoad->stop();
            if (what == "wait")
                say("ready");
            else
                begin(what, pattern);
        });
        // Files are searched ahead of the one the run loads: the progress
        // window's counter says which one the run itself has come to.
        auto* watchProgress = new QTimer(&app);
        auto counter = std::make_shared<QString>();
        QObject::connect(watchProgress, &QTimer::timeout, watchProgress, [counter] {
            wnd_processing_progress* progress = progressWindow();
            if (!progress || progress->Counter()->text() == *counter)
                return;
            *counter = progress->Counter()->text();
            say("file " + counter->toStdString());
        });
        watchProgress->start(10);
        auto* watchMessages = new QTimer(&app);
        auto seen = std::make_shared<qsizetype>(0);
        const auto sayNewMessages = [seen] {
            wnd_messaging* messages = wnd_messaging::existing();
            const QString text = messages ? messages->EditField1()->text() : QString();
            if (text.size() < *seen)
                *seen = 0;
            if (text.size() == *seen)
                return;
            for (const QString& line : text.mid(*seen).split(QChar(u'\r')))
                if (!line.isEmpty())
                    say("message: " + line.toStdString());
            *seen = text.size();
        };
        // The timer finds a new message window; from then on its text is
        // told as it changes, on the way out too, where no timer fires and
        // the window closes.
        auto followed = std::make_shared<QPointer<TextArea>>();
        QObject::connect(watchMessages, &QTimer::timeout, watchMessages, [followed, sayNewMessages] {
            wnd_messaging* messages = wnd_messaging::existing();
            if (messages && *followed != messages->EditField1()) {
                *followed = messages->EditField1();
                QObject::connect(followed->data(), &QPlainTextEdit::textChanged, followed->data(), sayNewMessages);
            }
            sayNewMessages();
        });
        watchMessages->start(10);
        waitForLoad->start(20);
    });
}
