#pragma once

#include "results/ui/resultwindow.h"

#include <QString>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TextArea;

// The results window of one search: reports, KWIC, SQL, column clones,
// exports and e-mail over its own database holder. Created hidden by a
// search run, filled and shown at the run's end.
class wnd_results : public ResultWindow {
    Q_OBJECT
public:
    wnd_results();
    ~wnd_results() override;

    TextArea* ef_kwic = nullptr;
    QTableWidget* lb_othercounts = nullptr; // the report list
    QPushButton* PushButton2 = nullptr;     // "Get reports"
    QCheckBox* cb_generatesql = nullptr;
    QLineEdit* ef_divisor = nullptr;
    QLabel* StaticText10 = nullptr;
    QCheckBox* cb_generatetabs = nullptr;
    QCheckBox* cb_kwiksnotags = nullptr;
    QCheckBox* cb_redirectkwictooutput = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* ef_tagfield_separator = nullptr; // tag separator used by KWIC
    QLabel* StaticText9 = nullptr;

    // The report list's entries and whether each is ticked.
    QStringList reportEntries() const;
    void setReportEntryTicked(int row, bool ticked);

    void PushButton2_Action(); // "Get reports"
    void pb_executesql_Action() { executeSQLField(); }
    void PushButton4_Action() { mysqlDumpCommand(); }
    void pb_wnd_clone_field_Action() { cloneFieldCommand(); }
    void pb_wnd_clone_field1_Action() { cloneAndAlterFieldCommand(); }

    void lb_1_Change();
    void lb_1_DoubleClick();
    void lb_othercounts_CellClick(int row, int column);

    bool _OperationsGetAllKWICs_Action();
    bool _FileSendAllKWICstoFile_Action();
    bool _OperationsGetWordCounts_Action();

    void Event_EnableMenuItems() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void getKwic(int row);
    std::string returnKwic(int row);
    void setListboxSelection(int row);

private:
    void Event_Open();
    void appendReportEntry(const QString& name);
    // The KWIC blocks of every row of the list, each with the text that
    // goes to the message window for it.
    void allKwics(const std::function<void(std::int64_t row, const std::string& block)>& sink, Host& host);

    bool m_inLookup = false;
};
