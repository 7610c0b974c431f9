#pragma once

#include "engine/ui/uiprogressrunhost.h"
#include "typetoken/typetokenhost.h"
#include "typetoken/ui/wnd_processing_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"

#include <QPointer>

// The type/token run's host in the program: every window, setting and
// message call is carried to the UI thread, where the progress window and
// the results window of this run live.
class TypeTokenUiHost : public UiProgressRunHost<TypeTokenHost, wnd_processing_typetoken> {
public:
    using UiProgressRunHost::UiProgressRunHost;

    void createResultsWindow() override;
    void showResults(std::shared_ptr<Database> db, const std::string& finalQuery) override;
    void discardResultsWindow() override;

private:
    // Written only on the UI thread while the run waits for the call.
    QPointer<wnd_typetoken> m_results;
};
