#pragma once

#include "results/ui/resultwindow.h"

#include <memory>
#include <string>

// A result window with only a list (type/token, concordance): tabs
// "Reporting", "SQL" and "Email output", no report list and no KWIC area.
// Its buttons run free SQL, the MySQL dump and the column clones over the
// window's own database; a statement that cannot run at all says "Error
// processing SQL".
class ListResultWindow : public ResultWindow {
    Q_OBJECT
public:
    void pb_executesql_Action() { executeSQLField(); }
    void PushButton4_Action() { mysqlDumpCommand(); }
    void pb_wnd_clone_field_Action() { cloneFieldCommand(); }
    void pb_wnd_clone_field1_Action() { cloneAndAlterFieldCommand(); }

    // The end of the window's run: the window takes the run's database
    // holder, puts the final query into its SQL field, fills its list with
    // the query's result and is shown.
    void showRunResult(std::shared_ptr<class_db> holder, const std::string& finalQuery);

protected:
    const char* sqlFailureText() const override;
};
