#pragma once

// A harness for tests that run Get Type/Token as the user does: the
// type/token run is installed beside the others, the settings are put back
// after each test, and the type/token windows it leaves are closed.
#include "e2e/harness.h"

#include "app/startup.h"
#include "typetoken/ui/th_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"

namespace e2e {

class TypeTokenHarness : public Harness {
protected:
    void SetUp() override
    {
        installSubsystems();
        th_typetoken::install();
        Harness::SetUp();
        m_prefsBefore = window()->self_prefs();
    }

    void TearDown() override
    {
        changeSettings([this](class_wnd_main_prefs& p) { p = m_prefsBefore; });
        Harness::TearDown();
        closeWindows<wnd_typetoken>();
    }

private:
    class_wnd_main_prefs m_prefsBefore;
};

} // namespace e2e
