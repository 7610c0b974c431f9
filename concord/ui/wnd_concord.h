#pragma once

#include "results/ui/resultwindow.h"

// The results window of one concordance run: the word totals over the
// selected files in lb_1, free SQL over the run's in-memory table1, column
// clones, the MySQL dump, the two "Send All Data" exports and e-mail of the
// message window. A cut-down result window: tabs "Reporting", "SQL" and
// "Email output", no report list and no KWIC area, the list painted with
// stripes and its selection. Every run makes a new one; it owns the run's
// database and drops it when closed.
class wnd_concord : public ResultWindow {
    Q_OBJECT
public:
    wnd_concord();
    ~wnd_concord() override;

    void pb_executesql_Action() { executeSQLField(); }
    void PushButton4_Action() { mysqlDumpCommand(); }
    void pb_wnd_clone_field_Action() { cloneFieldCommand(); }
    void pb_wnd_clone_field1_Action() { cloneAndAlterFieldCommand(); }

protected:
    const char* sqlFailureText() const override;
};
