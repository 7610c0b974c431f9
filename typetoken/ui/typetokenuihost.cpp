/*
 * Carries the run's results-window calls to the UI thread, holding the window in a QPointer
 * between its creation and its showing or discarding.
 */
#include "typetoken/ui/typetokenuihost.h"

#include "core/database.h"
#include "core/ui/uithread.h"

void TypeTokenUiHost::createResultsWindow()
{
    onUiThread([&] {
        m_results = new wnd_typetoken;
        m_results->hide();
    });
}

void TypeTokenUiHost::showResults(std::shared_ptr<Database> db, const std::string& finalQuery)
{
    onUiThread([&] {
        // The QPointer is null when the window was never created or has been destroyed since, and
        // then nothing is shown.
        if (!m_results)
            return;
        auto holder = std::make_shared<class_db>();
        holder->db = std::move(db);
        m_results->showRunResult(std::move(holder), finalQuery);
    });
}

void TypeTokenUiHost::discardResultsWindow()
{
    onUiThread([&] {
        if (m_results)
            m_results->deleteLater();
        m_results = nullptr;
    });
}
