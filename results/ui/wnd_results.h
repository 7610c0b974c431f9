#pragma once

#include "results/ui/resultwindow.h"

#include <QString>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The results window of one search: reports, KWIC, SQL, column clones,
// exports and e-mail over its own database holder. Created hidden by a
// search run, filled and shown at the run's end.
class wnd_results : public ResultWindow {
    Q_OBJECT
public:
    wnd_results();
    ~wnd_results() override;

    QPushButton* PushButton2 = nullptr; // "Get reports"
    QLineEdit* ef_divisor = nullptr;
    QLabel* StaticText10 = nullptr;
    QCheckBox* cb_kwiksnotags = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* ef_tagfield_separator = nullptr; // tag separator used by KWIC
    QLabel* StaticText9 = nullptr;

    void PushButton2_Action(); // "Get reports"
    void pb_executesql_Action() { executeSQLField(); }
    void PushButton4_Action() { mysqlDumpCommand(); }
    void pb_wnd_clone_field_Action() { cloneFieldCommand(); }
    void pb_wnd_clone_field1_Action() { cloneAndAlterFieldCommand(); }

    void lb_1_Change();
    void lb_othercounts_CellClick(int row, int column);

    bool _OperationsGetAllKWICs_Action() override;
    bool _FileSendAllKWICstoFile_Action() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void getKwic(int row) override;
    std::string returnKwic(int row);
    void setListboxSelection(int row);

private:
    void Event_Open();
    // The KWIC blocks of every row of the list, each with the text that
    // goes to the message window for it.
    void allKwics(const std::function<void(std::int64_t row, const std::string& block)>& sink, Host& host);

    bool m_inLookup = false;
};
