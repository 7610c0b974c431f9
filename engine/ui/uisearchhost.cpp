/*
 * Does the search run's results-window steps on the UI thread: the window is made hidden, given
 * the run's database, then either filled and shown or deleted. Every later step checks the
 * QPointer first, so once the window is deleted they do nothing.
 */
#include "engine/ui/uisearchhost.h"

#include "core/searchlog.h"
#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/uithread.h"
#include "results/ui/wnd_results.h"

#include <QLabel>
#include <QLineEdit>

void UiSearchHost::createResultsWindow()
{
    onUiThread([&] {
        auto* window = new wnd_results;
        window->hide();
        m_window = window;
    });
}

void UiSearchHost::attachDatabase(std::shared_ptr<Database> db)
{
    onUiThread([&] {
        if (!m_window)
            return;
        // A fresh class_db holder wraps the database, replacing any holder the window had.
        auto holder = std::make_shared<class_db>();
        holder->db = std::move(db);
        m_window->mydb = std::move(holder);
    });
}

void UiSearchHost::showResults(const std::string& finalSelect, const std::string& tagSeparator)
{
    onUiThread([&] {
        if (!m_window)
            return;
        // No holder gives DisplayRecordSet a null database.
        std::shared_ptr<Database> db = m_window->mydb ? m_window->mydb->db : nullptr;
        dbModule::DisplayRecordSet(db, finalSelect, m_window->lb_1, true);
        m_window->st_lbcount->setText(QString::number(m_window->lb_1->rowCount()));
        m_window->ef_tagfield_separator->setText(QString::fromStdString(tagSeparator));
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    });
}

void UiSearchHost::discardResultsWindow()
{
    onUiThread([&] {
        if (!m_window)
            return;
        // The holder is dropped before the window is deleted, and the delete sets m_window to
        // null.
        m_window->mydb.reset();
        delete m_window.data();
    });
}

void UiSearchHost::appendSearchLog(const std::string& search, const std::string& directory, std::int64_t matches)
{
    onUiThread([&] { searchLog::append(myModule::db_searchlog(), search, directory, matches, *this); });
}
