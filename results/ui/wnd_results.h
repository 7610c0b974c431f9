#pragma once

#include "core/dbmodule.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QLineEdit;
class RecordSetList;

// The results window of one search: reports, KWIC, SQL, column clones and
// exports over its own database holder. Created hidden by a search run,
// filled and shown at the run's end.
class wnd_results : public QMainWindow {
    Q_OBJECT
public:
    wnd_results();
    ~wnd_results() override;

    std::shared_ptr<class_db> mydb;    // the window's database holder
    RecordSetList* lb_1 = nullptr;     // results list
    QLabel* st_lbcount = nullptr;      // "N = 0" until a run sets the row count
    QLineEdit* ef_tagfield_separator = nullptr; // tag separator used by KWIC
};
