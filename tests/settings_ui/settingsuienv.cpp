#include "settingsuienv.h"

#include "core/ui/mainaccess.h"
#include "settings/ui/palettes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class TestMain : public MainWindowAccess {
public:
    class_wnd_main_prefs& self_prefs() override { return m_prefs; }
    MainState mainState() override { return {}; }

    class_wnd_main_prefs m_prefs = defaultPrefs();
};

TestMain& testMain()
{
    static TestMain main;
    return main;
}

// Gives the process its own temporary and resources folders before any
// palette exists; the resources folder holds a snippets file with CR LF line
// ends, as an editor on another system might leave it.
class SettingsUiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        ASSERT_TRUE(m_resources.isValid());
        qputenv("TMPDIR", m_temp.path().toUtf8());
        qputenv("TAVELIN_RESOURCES", m_resources.path().toUtf8());
        std::ofstream out((m_resources.path() + "/regex_snippets.txt").toStdString(), std::ios::binary);
        out << "Ends in -ing\t[^ ]+ing\r\nNo tab here\r\nThree\tp\tq\r\n";
        out.close();
        registerMainWindowAccessor([]() -> MainWindowAccess& { return testMain(); });
    }

private:
    QTemporaryDir m_temp;
    QTemporaryDir m_resources;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new SettingsUiEnvironment);

} // namespace

class_wnd_main_prefs& testRecord()
{
    return testMain().m_prefs;
}

void resetRecordAndPalettes()
{
    testRecord() = defaultPrefs();
    wnd_search_prefs::instance()->update_controls();
    wnd_sampling_prefs::instance()->update_controls();
    wnd_tagged_data_prefs::instance()->update_controls();
}
