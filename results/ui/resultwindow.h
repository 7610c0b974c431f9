#pragma once

#include "core/dbmodule.h"
#include "core/textvalue.h"
#include "core/ui/uihost.h"
#include "results/rowsource.h"

#include <QFont>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class RecordSetList;
class SMTPSocket;
class TextArea;

// The rows a result window's list shows, for the exports and KWIC blocks.
class ListRows : public RowSource {
public:
    explicit ListRows(const RecordSetList* list) : m_list(list) {}
    std::vector<std::string> headings() const override;
    std::int64_t rowCount() const override;
    bool readRows(std::int64_t first, const Visitor& visit) const override;

private:
    const RecordSetList* m_list;
};

// What every result window shares (the search results, type/token,
// concordance and saved-database windows): the database holder, the tab
// panel, the results list, the SQL field and its buttons, column cloning,
// the data exports and the MySQL dump, e-mail of the message window, and
// the results menu bar with handlers found by item name.
//
// A window builds the tabs it has, then places the shared controls with the
// build functions (results-window positions; a window may move them after)
// and its own controls with the small factories. Controls on a tab are
// children of the window's content, in window coordinates, and are shown
// only while their tab is in front.
class ResultWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ResultWindow(QWidget* parent = nullptr);
    ~ResultWindow() override;

    std::shared_ptr<class_db> mydb; // the window's database holder
    int i_lb_row = 0;               // the list row selected last

    QTabWidget* TabPanel1 = nullptr;
    RecordSetList* lb_1 = nullptr;
    QLabel* st_lbcount = nullptr;

    QLineEdit* ef_sql = nullptr;
    QPushButton* pb_executesql = nullptr;
    QCheckBox* cb_redirectsqlmeswindow = nullptr;
    QPushButton* PushButton4 = nullptr; // "MySQL Dump"
    QPushButton* pb_wnd_clone_field = nullptr;
    QPushButton* pb_wnd_clone_field1 = nullptr;

    QPushButton* PushButton3 = nullptr; // "Send"
    QLineEdit* ef_emailfrom = nullptr;
    QLineEdit* ef_emailto = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* ef_emailsubject = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLineEdit* ef_smtpserver = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText8 = nullptr;
    QCheckBox* cb_smtpauthentication = nullptr;
    QLineEdit* ef_user = nullptr;
    QLineEdit* ef_password = nullptr;
    QLabel* st_emailupdate = nullptr;

    QLineEdit* ef_excelapplescript = nullptr;
    SMTPSocket* SMTPSocket1 = nullptr;

    // "Generate SQL with report" and "Report in tab format" on the Reporting
    // tab, where a window has them.
    QCheckBox* cb_generatesql = nullptr;
    QCheckBox* cb_generatetabs = nullptr;

    // The report list and the KWIC area, where a window has them (the search
    // results and saved-database windows).
    QTableWidget* lb_othercounts = nullptr;
    TextArea* ef_kwic = nullptr;
    QCheckBox* cb_redirectkwictooutput = nullptr; // "Always transfer KWIC to output"

    // The report list's entries and whether each is ticked.
    QStringList reportEntries() const;
    void setReportEntryTicked(int row, bool ticked);

    // A double click sends the selected row's KWIC to the message window too.
    void lb_1_DoubleClick();

    // The SQL field: runs its text into the list, or with "Redirect SQL to
    // message window" as report text into the message window. What it
    // reports when the statement cannot run at all is the window's own.
    void executeSQLField();
    void setSQLField(const QString& sql);

    // Column cloning through the field dialogs; afterwards the list shows
    // all of table1.
    void cloneFieldCommand();
    void cloneAndAlterFieldCommand();

    // File > Send All Data to File / to Excel, and the MySQL dump.
    bool _FileSendDatatoFile_Action();
    bool _FileSendDatatoExcel_Action();
    void mysqlDumpCommand();

    // "Send": the message-window text by e-mail.
    void PushButton3_Action();
    void SMTPSocket1_ConnectionEstablished();
    void SMTPSocket1_MessageSent();
    void SMTPSocket1_MailSent();
    void SMTPSocket1_SendFailed(const QString& reason);
    // The e-mail status label's text, also as its tooltip.
    void setEmailStatus(const QString& text);

    bool _About_Action();

    // Operations > Get Word Counts, from table2 with the Reporting options.
    bool _OperationsGetWordCounts_Action();
    // Operations > Get All KWICs and File > Send All KWICs to File, in the
    // windows with a KWIC area.
    virtual bool _OperationsGetAllKWICs_Action() { return false; }
    virtual bool _FileSendAllKWICstoFile_Action() { return false; }

    // Runs the handler this window registered under the menu item's name;
    // false when there is none or it did not handle the command.
    bool menuCommand(const QString& name);
    // The item of this window's menu bar with that name.
    QAction* menuItem(const QString& name) const;
    // Brings the enabled state of the items up to date (also done whenever
    // the window comes to the front and a menu opens). By default every
    // item that has a handler is enabled, and the KWIC and word-count items
    // without one are disabled: behind such a window there is nothing for
    // them to work on.
    virtual void Event_EnableMenuItems();

    // The program that hands the data file of "Send All Data to Excel" to
    // the user's spreadsheet program (tests put another in its place).
    static std::vector<std::string>& desktopOpener();
    // The SMTP server field's text when the window opens.
    static const char* defaultSmtpServer();

    // What the window's logic calls use of the UI: the message window and
    // message boxes.
    Host& host() { return m_host; }
    // Where the window's database may hold text that is not UTF-8 (a file
    // of an older version or of another program), the encoding it is read
    // in, asked for at each use. The windows that runs fill have none: the
    // program wrote their databases, in UTF-8.
    virtual std::optional<Encoding> olderTextEncoding() const { return std::nullopt; }

protected:
    // A new tab; its index.
    int addTab(const QString& title);
    // Shows the control only while that tab is in front (-1: always).
    void placeOnTab(QWidget* control, int tab);

    QLabel* makeLabel(const QString& text, int x, int y, int w, int h, const QFont& font, int tab);
    QPushButton* makeButton(const QString& text, int x, int y, int w, int h, const QFont& font, int tab);
    QCheckBox* makeCheckBox(const QString& text, int x, int y, int w, int h, const QFont& font, int tab);
    QLineEdit* makeTextField(const QString& text, int x, int y, int w, int h, const QFont& font, int tab);
    // Text size in points as the form gives it; an empty family is the
    // system font.
    static QFont formFont(const QString& family = {}, int size = 0);

    void buildTabPanel();
    void buildList(int x, int y, int w, int h);
    void buildCountLabel(int tab);
    // The count label reads the number of rows the list holds, bare, as a
    // search run leaves it in the results window.
    void showRowCount();
    void buildSqlControls(int tab);
    void buildEmailControls(int tab);
    void buildExcelField();
    // The cut-down form of the windows with only a list (type/token and
    // concordance): the menu bar, tabs "Reporting", "SQL" and "Email
    // output", the shared controls, a striped list over the whole width and
    // an empty database holder. reporting places the window's own controls on
    // the Reporting tab, before the count label.
    void buildListOnlyForm(const std::function<void(int reportingTab)>& reporting = {});

    // The KWIC area below the list, the report list, and the entries in it.
    void buildKwicArea();
    void buildReportList(int x, int y, int w, int h);
    // An entry named as the database names its column; it shows as the
    // list shows text.
    void appendReportEntry(const std::string& name);
    // The ticked entries' names as the database holds them.
    std::vector<std::string> tickedReportEntries() const;
    // The handlers of Get All KWICs, Send All KWICs to File and Get Word
    // Counts.
    void addKwicMenuHandlers();

    // Shows the KWIC of that row in the KWIC area (windows with one).
    virtual void getKwic(int) {}
    // Every block that run hands its sink goes into the KWIC area as one
    // text, and with redirect to the message window as well; what run
    // writes to the host it is given reaches the message window in one go
    // too, in order, instead of as one window update per row.
    using KwicSink = std::function<void(std::int64_t row, const std::string& block)>;
    void showAllKwics(bool redirect, const std::function<void(Host& messages, const KwicSink& sink)>& run);

    // What Execute SQL reports when the statement cannot run at all.
    virtual const char* sqlFailureText() const;
    // The results menu bar; registers the shared handlers (data exports and
    // About). Windows add theirs with addMenuHandler.
    void installMenuBar();
    void addMenuHandler(const QString& name, std::function<bool()> handler);

    // The database of the window, or nullptr.
    Database* database() const;

    bool event(QEvent* event) override;

    QWidget* m_content = nullptr;

private:
    void showTab(int index);

    UiRunHost m_host;
    std::vector<std::pair<QWidget*, int>> m_tabControls;
    std::map<QString, std::function<bool()>> m_menuHandlers;
};
