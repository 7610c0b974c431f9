// What a run reads of the settings record: what the user last committed in
// the main window the run started with, read without waiting for the UI
// thread; once that window is closed, the last values it had.

#include "common/patience.h"
#include "support.h"

#include "core/ui/activerun.h"
#include "core/ui/mainaccess.h"
#include "core/ui/uihost.h"
#include "settings/ui/palettes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// A main window as the program reaches it: at most one, a new one with the
// defaults when the accessor is used after a close.
class ClosableMain : public QWidget, public MainWindowAccess {
public:
    ClosableMain() { assignDefaults(prefs); }
    class_wnd_main_prefs& self_prefs() override { return prefs; }
    MainState mainState() override { return {}; }

    class_wnd_main_prefs prefs;
};

// Waits on the UI thread without serving its events: a run that needs the
// UI thread for what it reads cannot get on meanwhile.
bool waitWithoutEvents(const std::function<bool()>& done, int timeoutMs = testSupport::kEventWaitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A run that reads the settings when the test says so.
struct Reader {
    static constexpr int kReads = 4;
    std::atomic<int> asked{0};
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    class_wnd_main_prefs seen[kReads];

    void body()
    {
        UiRunHost host;
        for (int i = 0; i < kReads; ++i) {
            while (asked.load() <= i && !stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (stop.load())
                return;
            // The last read follows the run's own write of the sample flag.
            if (i == kReads - 1)
                host.setRandomSample(false);
            seen[i] = host.prefs();
            done.store(i + 1);
        }
    }

    // Asks for read i and waits for it without serving the UI thread.
    bool readNow(int i)
    {
        asked.store(i + 1);
        return waitWithoutEvents([&] { return done.load() > i; });
    }
};

class LiveRunInputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerMainWindowAccessor([this]() -> MainWindowAccess& {
            if (!m_main) {
                m_main = new ClosableMain;
                ++m_made;
            }
            return *m_main;
        });
        m_main = new ClosableMain;
        wnd_sampling_prefs::instance()->update_controls();
    }

    void TearDown() override
    {
        m_reader.stop.store(true);
        // A run stuck on the UI thread gets it now, so that it can end.
        while (activeRun::running())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        registerMainWindowAccessor(nullptr);
        delete m_main.data();
        wnd_sampling_prefs::instance()->update_controls();
    }

    void closeMain()
    {
        delete m_main.data();
        ASSERT_TRUE(m_main.isNull());
    }

    QPointer<ClosableMain> m_main;
    int m_made = 0; // main windows the accessor made after a close
    Reader m_reader;
};

TEST_F(LiveRunInputs, ACommitReachesTheRunAtOnceAndANewWindowsCommitNever)
{
    wnd_sampling_prefs* sampling = wnd_sampling_prefs::instance();
    ASSERT_TRUE(activeRun::start(RunKind::TypeToken, [this](const std::atomic<bool>&) { m_reader.body(); }));

    ASSERT_TRUE(m_reader.readNow(0)) << "the run waited for the UI thread to read the settings";
    EXPECT_FALSE(m_reader.seen[0].bool_cb_randomsample);
    EXPECT_EQ(m_reader.seen[0].str_ef_randomsample, "10");

    // The user commits the sampling palette while the run works.
    sampling->cb_randomsample->setChecked(true);
    sampling->ef_randomsample->setText("3");
    ASSERT_TRUE(m_reader.readNow(1)) << "the run waited for the UI thread to read the settings";
    EXPECT_TRUE(m_reader.seen[1].bool_cb_randomsample);
    EXPECT_EQ(m_reader.seen[1].str_ef_randomsample, "3");

    // Closed: the next commit goes to a new main window (which may well
    // take the old one's address), not to the run.
    ASSERT_NO_FATAL_FAILURE(closeMain());
    sampling->ef_randomsample->setText("7");
    ASSERT_FALSE(m_main.isNull());
    ASSERT_EQ(m_made, 1);
    EXPECT_EQ(m_main->prefs.str_ef_randomsample, "7");
    EXPECT_TRUE(m_main->prefs.bool_cb_randomsample);
    ASSERT_TRUE(m_reader.readNow(2)) << "the run waited for the UI thread to read the settings";
    EXPECT_EQ(m_reader.seen[2].str_ef_randomsample, "3");
    EXPECT_TRUE(m_reader.seen[2].bool_cb_randomsample);

    // The run's own write of the sample flag stays the run's: the new
    // window keeps what its palette gave it.
    m_reader.asked.store(Reader::kReads);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_reader.done.load() == Reader::kReads; }, testSupport::kEventWaitMs));
    EXPECT_FALSE(m_reader.seen[3].bool_cb_randomsample);
    EXPECT_EQ(m_reader.seen[3].str_ef_randomsample, "3");
    EXPECT_TRUE(m_main->prefs.bool_cb_randomsample);
}

TEST_F(LiveRunInputs, TheRunsOwnWriteOfTheSampleFlagReachesTheWindowItStartedWith)
{
    ASSERT_TRUE(activeRun::start(RunKind::Sample, [this](const std::atomic<bool>&) { m_reader.body(); }));
    m_main->prefs.bool_cb_randomsample = true;
    m_reader.asked.store(Reader::kReads);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_reader.done.load() == Reader::kReads; }, testSupport::kEventWaitMs));
    EXPECT_FALSE(m_reader.seen[3].bool_cb_randomsample);
    EXPECT_FALSE(m_main->prefs.bool_cb_randomsample);
}

} // namespace
