#pragma once

// What the engine window tests share: the shared window-test helpers, a
// wait that keeps the event loop going, the progress window on screen, and a
// fixture whose stand-in main
// window serves a corpus folder of the test's own and the settings record.

#include "common/patience.h"
#include "common/scratchfolder.h"
#include "common/uitestsupport.h"

#include "core/ui/mainaccess.h"
#include "engine/ui/wnd_processing_progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engineUiTest {

using namespace uiTest;

// Spins the event loop until done() holds or the time runs out; done()'s
// last answer.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = testSupport::kEventWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The file progress window on screen, or nullptr.
inline wnd_processing_progress* visibleProgressWindow()
{
    const std::vector<wnd_processing_progress*> shown = visibleWindows<wnd_processing_progress>();
    return shown.empty() ? nullptr : shown.front();
}

// The stand-in main window registered for the test, its folder fields
// pointing at the test's corpus folder (removed after the test).
class CorpusWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.state = {m_corpus.folderText(), "", "", m_corpus.path().string()};
        registerMainWindowAccessor([this]() -> MainWindowAccess& { return main; });
    }
    void TearDown() override { registerMainWindowAccessor(nullptr); }

    void addFile(const std::string& name, const std::string& bytes) { m_corpus.write(name, bytes); }

    TestMain main;
    testSupport::ScratchFolder m_corpus{"engine-ui-corpus"};
};

} // namespace engineUiTest
