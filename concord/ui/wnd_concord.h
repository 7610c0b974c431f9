#pragma once

#include "results/ui/listresultwindow.h"

// The results window of one concordance run: the word totals over the
// selected files in lb_1, free SQL over the run's in-memory table1, column
// clones, the MySQL dump, the two "Send All Data" exports and e-mail of the
// message window; the list painted with stripes and its selection. Every
// run makes a new one; it owns the run's database and drops it when closed.
class wnd_concord : public ListResultWindow {
    Q_OBJECT
public:
    wnd_concord();
    ~wnd_concord() override;
};
