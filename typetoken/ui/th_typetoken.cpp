#include "typetoken/ui/th_typetoken.h"

#include "core/ui/runthread.h"
#include "engine/ui/runobjects.h"
#include "mainwindow/otherruns.h"
#include "typetoken/typetokenrun.h"
#include "typetoken/ui/typetokenuihost.h"

#include <QMessageBox>
#include <QPointer>

namespace {

// UI thread only: set when a run starts, cleared when its thread has ended.
int g_activeRuns = 0;

constexpr const char* kRunActive = "Another run is still working. Try again when it has ended.";

} // namespace

void th_typetoken::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    otherRuns::setTypeTokenStarter([](const std::string& words, const std::string& filter) {
        th_typetoken run;
        run.words_to_process_s = words;
        run.regex_filter_s = filter;
        run.Run();
    });
    otherRuns::addRunningQuery(&th_typetoken::isRunning);
}

void th_typetoken::Run()
{
    if (isRunning() || myModule::searchOrSampleRunning() || otherRuns::anyRunning()) {
        QMessageBox::information(nullptr, QString(), QString::fromUtf8(kRunActive));
        return;
    }

    // The thread owns everything the run needs, so this object may go.
    auto* thread = new RunThread;
    const TypeTokenInput input{words_to_process_s, regex_filter_s};
    ++g_activeRuns;
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        --g_activeRuns;
        thread->deleteLater();
    });
    // A Cancel pressed after the thread has gone reaches nothing.
    const QPointer<RunThread> guarded = thread;
    thread->startRun([guarded, input](const std::atomic<bool>& cancel) {
        TypeTokenUiHost host(cancel, [guarded] {
            if (guarded)
                guarded->cancel();
        });
        runTypeToken(input, host);
    });
}

bool th_typetoken::isRunning()
{
    return g_activeRuns > 0;
}
