#pragma once

#include "results/ui/listresultwindow.h"

// The results window of one type/token run: the run's in-memory table, one
// row per corpus file, in a list with free SQL, column cloning, data
// exports, the MySQL dump and e-mail of the message window; the list
// painted with stripes and its selection. Created hidden by the run, which
// gives it the database, puts its final query into the SQL field, fills the
// list and shows it. It owns the run's database and drops it when closed.
class wnd_typetoken : public ListResultWindow {
    Q_OBJECT
public:
    wnd_typetoken();
    ~wnd_typetoken() override;

    // cb_generatesql and cb_generatetabs are on the Reporting tab; nothing
    // reads them in this window.
};
