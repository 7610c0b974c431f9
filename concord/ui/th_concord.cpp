#include "concord/ui/th_concord.h"

#include "concord/concordrun.h"
#include "concord/ui/wnd_concord.h"
#include "concord/ui/wnd_processing_concord.h"
#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/runthread.h"
#include "core/ui/uihost.h"
#include "core/ui/uithread.h"
#include "engine/embeddedscripts.h"
#include "engine/ui/runobjects.h"
#include "mainwindow/otherruns.h"
#include "mainwindow/texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>

#include <atomic>
#include <memory>

namespace {

std::atomic<bool> g_running{false};

// The run's windows, reached from the worker thread through the UI thread.
class UiConcordHost : public concord::ConcordHost {
public:
    explicit UiConcordHost(RunThread* thread) : m_thread(thread) {}

    void output(const std::string& text) override { m_ui.output(text); }
    void put(const std::string& text) override { m_ui.put(text); }
    void messageBox(const std::string& text) override { m_ui.messageBox(text); }
    class_wnd_main_prefs prefs() override { return m_ui.prefs(); }
    void setRandomSample(bool on) override { m_ui.setRandomSample(on); }
    MainState mainState() override { return m_ui.mainState(); }

    void openProgress(int maximum, const std::string& st_max) override
    {
        onUiThread([&] {
            auto* window = new wnd_processing_concord;
            window->PB()->setMaximum(maximum < 0 ? 0 : maximum);
            window->st_max()->setText(QString::fromStdString(st_max));
            QPointer<RunThread> thread = m_thread;
            QObject::connect(window, &wnd_processing_progress::cancelRequested, window, [thread] {
                if (thread)
                    thread->cancel();
            });
            m_progress = window;
        });
    }

    void updateProgress(int i) override
    {
        postToUiThread([window = m_progress, i] {
            if (window)
                window->update(i);
        });
    }

    void closeProgress() override
    {
        onUiThread([&] {
            if (m_progress)
                m_progress->close();
            m_progress = nullptr;
        });
    }

    void showResults(std::shared_ptr<class_db> mydb, const std::string& finalQuery) override
    {
        onUiThread([&] {
            auto* window = new wnd_concord;
            window->hide();
            window->mydb = std::move(mydb);
            window->setSQLField(QString::fromStdString(finalQuery));
            // The words are the corpus bytes, shown in the corpus encoding
            // like every other list of the program.
            dbModule::DisplayRecordSet(window->mydb->db, finalQuery, window->lb_1, true);
            window->show();
        });
    }

private:
    UiRunHost m_ui;
    QPointer<RunThread> m_thread;
    // Set and cleared on the UI thread while the run waits; copied by the run.
    QPointer<wnd_processing_concord> m_progress;
};

} // namespace

bool th_concord::isRunning()
{
    return g_running.load();
}

void th_concord::install()
{
    otherRuns::setConcordStarter([](const std::vector<std::string>& names) {
        th_concord run;
        run.a_fileNames = names;
        run.Run();
    });
    otherRuns::addRunningQuery(&th_concord::isRunning);
}

void th_concord::Run()
{
    // The runs share the script and output files of the temporary folder.
    if (g_running.load() || myModule::searchOrSampleRunning() || otherRuns::anyRunning()) {
        myModule::output(std::string(mainTexts::kRunActiveOther));
        return;
    }
    g_running = true;

    concord::ConcordInputs inputs;
    inputs.a_fileNames = a_fileNames;
    inputs.scriptTemplate = engine::scriptTemplate("concord");

    auto* thread = new RunThread;
    auto host = std::make_shared<UiConcordHost>(thread);
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        g_running = false;
        thread->deleteLater();
    });
    thread->startRun([inputs = std::move(inputs), host](const std::atomic<bool>& cancel) mutable {
        concord::run(std::move(inputs), *host, cancel);
    });
}
