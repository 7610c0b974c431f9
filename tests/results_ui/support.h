#pragma once

// Set-up of the result window tests: the shared window-test helpers, and a
// results window filled as a search run fills it.

#include "common/uitestsupport.h"
#include "results/fixture.h"

#include "core/ui/recordsetlist.h"
#include "results/ui/wnd_results.h"

#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace resultsUiTest {

using namespace uiTest;

inline const char* kFinalSelect = "select _rowid, textname, match, posttext, pretext, genre, \"auth'or x\" from table1";

// A results window as a search run leaves it: holder on the database, list
// filled with the run's final query, row count, tag separator, shown.
inline wnd_results* filledWindow(const std::shared_ptr<Database>& db)
{
    auto* window = new wnd_results;
    window->hide();
    auto holder = std::make_shared<class_db>();
    holder->db = db;
    window->mydb = holder;
    dbModule::DisplayRecordSet(db, kFinalSelect, window->lb_1, true);
    window->st_lbcount->setText(QString::number(window->lb_1->rowCount()));
    window->ef_tagfield_separator->setText(QString::fromStdString(testMain().prefs.str_ef_tagfield_separator));
    window->show();
    return window;
}

} // namespace resultsUiTest
