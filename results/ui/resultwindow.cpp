/*
 * The base of the result windows. It builds the form (a tab panel whose controls show per tab, the
 * record list lb_1, the report list and the KWIC area) and routes menu items to handlers by object
 * name. Its commands work on the database holder mydb and on the list: free SQL, column clones,
 * exports, reports, KWICs and the SMTP send. Subclasses choose which parts to build and register
 * their own handlers. Output goes to the message window through myModule or m_host.
 */
#include "results/ui/resultwindow.h"

#include "core/ui/filedialogs.h"
#include "core/ui/labelfit.h"
#include "core/ui/mainaccess.h"
#include "core/ui/menubars.h"
#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/textarea.h"
#include "core/ui/windowtitle.h"
#include "core/ui/wnd_about.h"
#include "core/ui/wnd_messaging.h"
#include "results/clonefield.h"
#include "results/exports.h"
#include "results/reports.h"
#include "results/ui/menubar_results.h"
#include "results/ui/smtpsocket.h"
#include "settings/ui/fielddialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>

#include <stdexcept>

namespace {

std::string localPath(const QString& path)
{
    // encodeName gives the path in the file system's local 8-bit encoding, which is what the
    // exports open as a std::string.
    return QFile::encodeName(path).toStdString();
}

std::string trimmed(const QLineEdit* field)
{
    // Blanks are trimmed before the conversion to UTF-8.
    return field->text().trimmed().toStdString();
}

// Collects what a long run writes to the message window, so it arrives as
// one text (the same text as line by line) instead of one window update per
// row.
class BufferedHost : public Host {
public:
    explicit BufferedHost(Host& inner) : m_inner(inner) {}
    void output(const std::string& text) override
    {
        // Each piece is written with a "\r" in front, so "a" and then "b" collect as "\ra\rb";
        // flush drops the first "\r" and sends "a\rb".
        m_text += '\r';
        m_text += text;
    }
    // Message boxes are not held back; they go through at once.
    void messageBox(const std::string& text) override { m_inner.messageBox(text); }
    void flush()
    {
        // Nothing is sent when nothing was written, and the buffer is emptied so a later flush
        // starts again.
        if (!m_text.empty())
            m_inner.output(m_text.substr(1));
        m_text.clear();
    }

private:
    // The wrapped host must outlive this one.
    Host& m_inner;
    std::string m_text;
};

// Items that only a window with a KWIC area serves: Event_EnableMenuItems disables them unless a
// handler is registered under their name.
constexpr const char* kKwicItems[] = {"FileSendAllKWICstoFile", "OperationsGetAllKWICs", "OperationsGetWordCounts"};

} // namespace

std::vector<std::string> ListRows::headings() const
{
    // Raw headings and rows, so the exports see the bytes the database holds.
    return m_list->rawHeadings();
}

std::int64_t ListRows::rowCount() const
{
    return m_list->rowCount();
}

bool ListRows::readRows(std::int64_t first, const Visitor& visit) const
{
    return m_list->readRawRows(first, visit);
}

ResultWindow::ResultWindow(QWidget* parent) : QMainWindow(parent)
{
    // The window is deleted when it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setShownWindowTitle(this, QString());
    m_content = new QWidget(this);
    setCentralWidget(m_content);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The socket is a child of the window, and its four signals drive the status label of the
    // e-mail tab.
    SMTPSocket1 = new SMTPSocket(this);
    connect(SMTPSocket1, &SMTPSocket::ConnectionEstablished, this, &ResultWindow::SMTPSocket1_ConnectionEstablished);
    connect(SMTPSocket1, &SMTPSocket::MessageSent, this, &ResultWindow::SMTPSocket1_MessageSent);
    connect(SMTPSocket1, &SMTPSocket::MailSent, this, &ResultWindow::SMTPSocket1_MailSent);
    connect(SMTPSocket1, &SMTPSocket::SendFailed, this, &ResultWindow::SMTPSocket1_SendFailed);
}

ResultWindow::~ResultWindow() = default;

std::vector<std::string>& ResultWindow::desktopOpener()
{
    // One list shared by every window, returned by reference so that it can be changed.
    static std::vector<std::string> opener{"xdg-open"};
    return opener;
}

const char* ResultWindow::defaultSmtpServer()
{
    return "localhost";
}

Database* ResultWindow::database() const
{
    // Null when there is no holder; a holder's own db may still be null.
    return mydb ? mydb->db.get() : nullptr;
}

// --- building ---------------------------------------------------------------

QFont ResultWindow::formFont(const QString& family, int size)
{
    // An empty family takes the application's font, and a size of zero or less keeps that font's
    // own size.
    QFont font = family.isEmpty() ? QApplication::font() : QFont(family);
    // The form's sizes are points of a 72 dpi screen: one pixel each.
    if (size > 0)
        font.setPixelSize(size);
    return font;
}

int ResultWindow::addTab(const QString& title)
{
    // Each page is an empty widget. The controls are children of m_content, lie over the panel and
    // are shown or hidden by placeOnTab and showTab.
    return TabPanel1->addTab(new QWidget, title);
}

void ResultWindow::placeOnTab(QWidget* control, int tab)
{
    // raise keeps the control above the tab panel, its sibling in m_content. A negative tab is
    // never registered, so the control stays visible whatever tab is chosen.
    control->raise();
    if (tab < 0)
        return;
    m_tabControls.emplace_back(control, tab);
    // Shown only when its tab is the current one; with no panel built yet it starts hidden.
    control->setVisible(TabPanel1 && TabPanel1->currentIndex() == tab);
}

void ResultWindow::showTab(int index)
{
    for (const auto& [control, tab] : m_tabControls)
        control->setVisible(tab == index);
}

QLabel* ResultWindow::makeLabel(const QString& text, int x, int y, int w, int h, const QFont& font, int tab)
{
    auto* label = new QLabel(text, m_content);
    label->setGeometry(x, y, w, h);
    label->setFont(font);
    // Fitted after the font is set, so the fit uses that font.
    fitLabelToText(label);
    placeOnTab(label, tab);
    return label;
}

QPushButton* ResultWindow::makeButton(const QString& text, int x, int y, int w, int h, const QFont& font, int tab)
{
    auto* button = new QPushButton(text, m_content);
    button->setGeometry(x, y, w, h);
    button->setFont(font);
    // Without autoDefault, Enter in a text field does not press the button.
    button->setAutoDefault(false);
    placeOnTab(button, tab);
    return button;
}

QCheckBox* ResultWindow::makeCheckBox(const QString& text, int x, int y, int w, int h, const QFont& font, int tab)
{
    auto* box = new QCheckBox(text, m_content);
    box->setGeometry(x, y, w, h);
    box->setFont(font);
    placeOnTab(box, tab);
    return box;
}

QLineEdit* ResultWindow::makeTextField(const QString& text, int x, int y, int w, int h, const QFont& font, int tab)
{
    auto* field = new QLineEdit(text, m_content);
    field->setGeometry(x, y, w, h);
    field->setFont(font);
    placeOnTab(field, tab);
    return field;
}

void ResultWindow::buildTabPanel()
{
    TabPanel1 = new QTabWidget(m_content);
    TabPanel1->setObjectName("TabPanel1");
    TabPanel1->setGeometry(9, 6, 984, 124);
    TabPanel1->setFont(formFont({}, 12));
    // Switching tabs shows that tab's controls and hides all the others.
    connect(TabPanel1, &QTabWidget::currentChanged, this, [this](int index) { showTab(index); });
}

void ResultWindow::buildList(int x, int y, int w, int h)
{
    lb_1 = new RecordSetList(m_content);
    lb_1->setObjectName("lb_1");
    // The list gets the window's encoding through this callback instead of a fixed value.
    lb_1->setOlderTextSource([this] { return olderTextEncoding(); });
    lb_1->setGeometry(x, y, w, h);
}

void ResultWindow::buildCountLabel(int tab)
{
    // Starts as "N = 0"; showRowCount then replaces it with the bare number.
    st_lbcount = makeLabel("N = 0", 826, 57, 81, 44, formFont("Ariel", 10), tab);
    st_lbcount->setObjectName("st_lbcount");
}

void ResultWindow::showRowCount()
{
    setLabelText(st_lbcount, QString::number(lb_1->rowCount()));
}

void ResultWindow::buildSqlControls(int tab)
{
    const QFont button = formFont({}, 12);
    pb_executesql = makeButton("Execute SQL", 35, 76, 118, 20, button, tab);
    ef_sql = makeTextField("select * from table1", 35, 41, 947, 22, formFont("Monaco", 10), tab);
    cb_redirectsqlmeswindow = makeCheckBox("Redirect SQL to message window", 165, 76, 242, 20, button, tab);
    PushButton4 = makeButton("MySQL Dump", 36, 105, 118, 20, button, tab);
    pb_wnd_clone_field = makeButton("Clone Field", 501, 76, 148, 20, button, tab);
    pb_wnd_clone_field1 = makeButton("Clone and Alter Field", 501, 105, 148, 20, button, tab);
    // The same methods that ListResultWindow's Action methods call.
    connect(pb_executesql, &QPushButton::clicked, this, [this] { executeSQLField(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { mysqlDumpCommand(); });
    connect(pb_wnd_clone_field, &QPushButton::clicked, this, [this] { cloneFieldCommand(); });
    connect(pb_wnd_clone_field1, &QPushButton::clicked, this, [this] { cloneAndAlterFieldCommand(); });
}

void ResultWindow::buildEmailControls(int tab)
{
    const QFont mono = formFont("Monaco", 10);
    const QFont small = formFont({}, 10);
    PushButton3 = makeButton("Send", 16, 35, 89, 20, formFont({}, 12), tab);
    ef_emailfrom = makeTextField("", 198, 40, 194, 17, mono, tab);
    ef_emailto = makeTextField("", 198, 64, 194, 17, mono, tab);
    StaticText2 = makeLabel("From:", 139, 40, 35, 20, small, tab);
    StaticText3 = makeLabel("To:", 139, 65, 38, 20, small, tab);
    ef_emailsubject = makeTextField("Regex Output Log", 198, 85, 194, 17, mono, tab);
    StaticText4 = makeLabel("Subject:", 139, 85, 53, 18, small, tab);
    StaticText6 = makeLabel("SMTP server:", 450, 102, 64, 20, small, tab);
    ef_smtpserver = makeTextField(defaultSmtpServer(), 526, 102, 194, 17, mono, tab);
    StaticText7 = makeLabel("User:", 450, 60, 56, 20, small, tab);
    StaticText8 = makeLabel("Password", 450, 81, 51, 20, small, tab);
    cb_smtpauthentication = makeCheckBox("smtp password authentication required:", 450, 36, 228, 20, small, tab);
    ef_user = makeTextField("", 526, 60, 192, 17, mono, tab);
    ef_password = makeTextField("", 526, 81, 192, 17, mono, tab);
    // The password is hidden while it is typed.
    ef_password->setEchoMode(QLineEdit::Password);
    st_emailupdate = makeLabel("", 768, 60, 214, 59, small, tab);
    // A long status wraps inside the label's 214 by 59 pixels.
    st_emailupdate->setWordWrap(true);
    st_emailupdate->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
}

void ResultWindow::buildExcelField()
{
    // Tab -1 keeps the spreadsheet template field out of tab switching.
    ef_excelapplescript = makeTextField(QString::fromStdString(std::string(exports::kExcelAppleScriptTemplate)), 43, 748,
                                        307, 80, formFont(), -1);
}

void ResultWindow::buildListOnlyForm(const std::function<void(int)>& reporting)
{
    installMenuBar();
    // The menus are installed first so that the bar's height can be added to the 716 pixels of
    // content.
    resize(1002, 716 + menuBar()->sizeHint().height());

    buildTabPanel();
    const int reportingTab = addTab("Reporting");
    const int sql = addTab("SQL");
    const int email = addTab("Email output");
    buildSqlControls(sql);
    buildEmailControls(email);
    // The optional builder gets the index of the Reporting tab, so its controls are placed before
    // the count label and the list.
    if (reporting)
        reporting(reportingTab);
    buildCountLabel(reportingTab);
    buildList(9, 142, 984, 554);
    lb_1->setFont(formFont("Ariel", 10));
    lb_1->setStripedSelection(true);
    buildExcelField();
    // Reporting is the tab shown first.
    TabPanel1->setCurrentIndex(reportingTab);

    // Each window starts with a new holder of its own; i_lb_row, the row that a double-click
    // opens, starts at 0.
    mydb = std::make_shared<class_db>();
    i_lb_row = 0;
}

void ResultWindow::buildKwicArea()
{
    ef_kwic = new TextArea(m_content);
    ef_kwic->setObjectName("ef_kwic");
    ef_kwic->setGeometry(9, 442, 984, 254);
    ef_kwic->setFont(formFont("Ariel", 10));
    // Tab goes into the text instead of moving the focus.
    ef_kwic->setTabChangesFocus(false);
    ef_kwic->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ef_kwic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ResultWindow::buildReportList(int x, int y, int w, int h)
{
    // Column 0 holds the check box and column 1 the entry's name.
    lb_othercounts = new QTableWidget(0, 2, m_content);
    lb_othercounts->setObjectName("lb_othercounts");
    lb_othercounts->setGeometry(x, y, w, h);
    lb_othercounts->setFont(formFont({}, 10));
    lb_othercounts->horizontalHeader()->hide();
    lb_othercounts->verticalHeader()->hide();
    lb_othercounts->setSelectionMode(QAbstractItemView::SingleSelection);
    lb_othercounts->setSelectionBehavior(QAbstractItemView::SelectRows);
    lb_othercounts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lb_othercounts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The check column stays at 24 pixels and the name column takes the rest of the width.
    lb_othercounts->setColumnWidth(0, 24);
    lb_othercounts->horizontalHeader()->setStretchLastSection(true);
    lb_othercounts->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void ResultWindow::appendReportEntry(const std::string& name)
{
    const std::optional<Encoding> older = olderTextEncoding();
    const int row = lb_othercounts->rowCount();
    lb_othercounts->insertRow(row);
    auto* box = new QTableWidgetItem;
    box->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    box->setCheckState(Qt::Unchecked);
    lb_othercounts->setItem(row, 0, box);
    // The name is shown as read text, while UserRole keeps its bytes as the database holds them;
    // tickedReportEntries returns those bytes.
    auto* label = new QTableWidgetItem(QString::fromStdString(older ? storedTextUtf8(name, *older) : name));
    label->setData(Qt::UserRole, QByteArray::fromStdString(name));
    label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    lb_othercounts->setItem(row, 1, label);
}

QStringList ResultWindow::reportEntries() const
{
    QStringList names;
    // The names as shown, not the stored bytes.
    for (int row = 0; row < lb_othercounts->rowCount(); ++row)
        names << lb_othercounts->item(row, 1)->text();
    return names;
}

void ResultWindow::setReportEntryTicked(int row, bool ticked)
{
    // The row must exist, because item() gives null past the end.
    lb_othercounts->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

std::vector<std::string> ResultWindow::tickedReportEntries() const
{
    std::vector<std::string> ticked;
    for (int row = 0; row < lb_othercounts->rowCount(); ++row)
        if (lb_othercounts->item(row, 0)->checkState() == Qt::Checked)
            ticked.push_back(lb_othercounts->item(row, 1)->data(Qt::UserRole).toByteArray().toStdString());
    return ticked;
}

void ResultWindow::installMenuBar()
{
    MenuBar_results(menuBar());
    // Every action that has an object name and is not a submenu or a separator goes to
    // menuCommand. The handler is looked up when the item fires, so handlers registered later are
    // found.
    for (QAction* item : menuBar()->findChildren<QAction*>()) {
        const QString name = item->objectName();
        if (name.isEmpty() || item->menu() || item->isSeparator())
            continue;
        connect(item, &QAction::triggered, this, [this, name] { menuCommand(name); });
    }
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, [this] { Event_EnableMenuItems(); });
    // Handlers every window has; the KWIC ones come only through addKwicMenuHandlers.
    addMenuHandler("FileSendDatatoExcel", [this] { return _FileSendDatatoExcel_Action(); });
    addMenuHandler("FileSendDatatoFile", [this] { return _FileSendDatatoFile_Action(); });
    addMenuHandler("About", [this] { return _About_Action(); });
}

void ResultWindow::addKwicMenuHandlers()
{
    addMenuHandler("OperationsGetAllKWICs", [this] { return _OperationsGetAllKWICs_Action(); });
    addMenuHandler("FileSendAllKWICstoFile", [this] { return _FileSendAllKWICstoFile_Action(); });
    addMenuHandler("OperationsGetWordCounts", [this] { return _OperationsGetWordCounts_Action(); });
}

void ResultWindow::addMenuHandler(const QString& name, std::function<bool()> handler)
{
    // A second handler under the same name replaces the first.
    m_menuHandlers[name] = std::move(handler);
}

bool ResultWindow::menuCommand(const QString& name)
{
    const auto it = m_menuHandlers.find(name);
    // An unknown name gives false; otherwise the handler's own result.
    return it != m_menuHandlers.end() && it->second();
}

QAction* ResultWindow::menuItem(const QString& name) const
{
    return ::menuItem(this, name);
}

void ResultWindow::Event_EnableMenuItems()
{
    // Every item with a handler is enabled, and then each KWIC item without one is disabled; other
    // items are left as they are.
    for (const auto& entry : m_menuHandlers)
        if (QAction* item = menuItem(entry.first))
            item->setEnabled(true);
    for (const char* name : kKwicItems)
        if (!m_menuHandlers.count(name))
            if (QAction* item = menuItem(name))
                item->setEnabled(false);
}

bool ResultWindow::event(QEvent* event)
{
    // Menu states are also set when the window becomes active, not only when a menu opens.
    if (event->type() == QEvent::WindowActivate)
        Event_EnableMenuItems();
    return QMainWindow::event(event);
}

// --- SQL field --------------------------------------------------------------

void ResultWindow::setSQLField(const QString& sql)
{
    ef_sql->setText(sql);
}

void ResultWindow::executeSQLField()
{
    try {
        const std::string sql = ef_sql->text().toStdString();
        // Thrown so that a missing holder ends in the same failure text as a failing statement.
        if (!mydb)
            throw std::runtime_error("no database holder");
        // When ticked, the statement and its result go as text to the message window; otherwise
        // the list is refilled with the result.
        if (cb_redirectsqlmeswindow->isChecked()) {
            myModule::output("[SQL: " + sql + "]");
            myModule::output(reports::resultText(sql, mydb->db.get(), false, m_host, olderTextEncoding()));
        } else {
            dbModule::execSQL(sql, mydb->db, lb_1, true);
        }
    } catch (...) {
        myModule::output(sqlFailureText());
    }
}

const char* ResultWindow::sqlFailureText() const
{
    return "Error processing SQL field contens (ERR111).";
}

// --- reports and KWIC -------------------------------------------------------

bool ResultWindow::_OperationsGetWordCounts_Action()
{
    // Reads check boxes that a subclass builds; a missing holder is passed on as null.
    reports::getWordCounts(mydb.get(), cb_generatesql->isChecked(), cb_generatetabs->isChecked(), m_host,
                           olderTextEncoding());
    return true;
}

void ResultWindow::lb_1_DoubleClick()
{
    const bool redirect = cb_redirectkwictooutput->isChecked();
    // Redirect is ticked only for this one call, so the double-clicked row's KWIC also goes to the
    // message window; the user's setting is put back afterwards.
    cb_redirectkwictooutput->setChecked(true);
    getKwic(i_lb_row);
    cb_redirectkwictooutput->setChecked(redirect);
}

void ResultWindow::showAllKwics(bool redirect, const std::function<void(Host&, const KwicSink&)>& run)
{
    // The blocks go to the area in pieces as they are built: a list of a
    // million rows gives a text of hundreds of megabytes, which should not
    // also be held whole in bytes, UTF-8 and display form.
    constexpr std::size_t kPieceBytes = 1 << 20;
    BufferedHost messages(m_host);
    myModule::TextEditAppend area(ef_kwic);
    std::string piece;
    bool first = true;
    // Blocks are joined with "\r". A piece goes to the area only when it has reached 1 MiB and a
    // further block follows, so the last piece always remains for after the run. Example: with
    // blocks of 600 KB, the second makes the piece 1.2 MB and the third hands it over first.
    run(messages, [&](std::int64_t, const std::string& block) {
        if (redirect)
            messages.output(block);
        if (!first) {
            if (piece.size() >= kPieceBytes) {
                area.add(piece);
                piece.clear();
            }
            piece += '\r';
        }
        piece += block;
        first = false;
    });
    // Redirected blocks arrive in the message window in one output, before the area gets its last
    // piece.
    messages.flush();
    // first still true means no block came, and then only finish is called.
    if (!first)
        area.add(piece);
    area.finish();
}

// --- column cloning ---------------------------------------------------------

namespace {

template <class Dialog>
std::string askField(Dialog& dialog, const RecordSetList* list)
{
    const QStringList headings = list->headings();
    for (const QString& heading : headings)
        dialog.pm_columns->addItem(heading);
    // The answer starts with the chosen field, which a tab may follow.
    std::string answer = dialog.getInput("Select the field to clone");
    // The source is chosen as the list shows it; a heading read from older
    // text names its column by the bytes the database holds.
    const std::size_t tab = answer.find('\t');
    // The part before the first tab is looked up among the shown headings and replaced by the raw
    // heading at the same index. An answer without a tab, or a name not among the headings, stays
    // as it was typed.
    const int column = headings.indexOf(QString::fromStdString(answer.substr(0, tab)));
    if (tab != std::string::npos && column >= 0)
        answer.replace(0, tab, list->rawHeadings()[static_cast<std::size_t>(column)]);
    return answer;
}

} // namespace

void ResultWindow::cloneFieldCommand()
{
    try {
        wnd_clone_field dialog(this);
        const std::string answer = askField(dialog, lb_1);
        // The list is refilled with table1 only when the clone went through.
        if (cloneField::cloneField(database(), answer, m_host))
            dbModule::execSQL("select * from table1", mydb->db, lb_1, true);
    } catch (const std::exception& e) {
        // The reason goes to the message window read as UTF-8.
        myModule::outputUtf8(QString::fromUtf8(e.what()));
    }
}

void ResultWindow::cloneAndAlterFieldCommand()
{
    try {
        wnd_add_field dialog(this);
        const std::string answer = askField(dialog, lb_1);
        if (cloneField::cloneAndAlterField(database(), answer, m_host))
            dbModule::execSQL("select * from table1", mydb->db, lb_1, true);
    } catch (const std::exception& e) {
        myModule::outputUtf8(QString::fromUtf8(e.what()));
    }
}

// --- data exports -----------------------------------------------------------

bool ResultWindow::_FileSendDatatoFile_Action()
{
    const QString path = fileDialogs::chooseSaveFile(this, "search_data.txt");
    if (path.isEmpty()) {
        // Cancelling the dialog leaves just an empty line.
        myModule::output("");
        return false;
    }
    std::string error;
    // The list's raw rows go out with the list's own encoding for older text.
    if (!exports::writeTabFile(localPath(path), ListRows(lb_1), &error, lb_1->olderText())) {
        // The empty line of every failed export, then why it failed.
        myModule::output("");
        myModule::outputUtf8("Could not write the data to " + path + ": " + QString::fromStdString(error));
    }
    return false;
}

bool ResultWindow::_FileSendDatatoExcel_Action()
{
    std::string error;
    const auto files = exports::writeHandOverFiles(ListRows(lb_1), ef_excelapplescript->text().toStdString(), &error,
                                                   lb_1->olderText());
    if (!files) {
        myModule::output("");
        myModule::outputUtf8("Could not write the data for the spreadsheet: " + QString::fromStdString(error));
        return false;
    }
    // The opener is started and let be: it may run the spreadsheet itself
    // for as long as the user works in it, after Quit too. The hand-over
    // ends with an empty line in the message window, after it the reason
    // when the opener could not be started.
    const std::string message = exports::openWithDesktop(files->dataPath, desktopOpener());
    myModule::output("");
    if (!message.empty())
        myModule::outputUtf8(QString::fromStdString(message));
    return false;
}

void ResultWindow::mysqlDumpCommand()
{
    Database* db = database();
    std::string error = "the window has no database";
    // The error text is set in advance so that a window without a database still gives a reason.
    auto dump = db ? exports::MySqlDump::prepare(*db, &error, olderTextEncoding()) : std::nullopt;
    if (!dump) {
        myModule::output("Oh man!");
        myModule::outputUtf8("The dump needs table1 and table2: " + QString::fromStdString(error));
        return;
    }
    const QString path = fileDialogs::chooseSaveFile(this, "mysqldump.txt", "Save your file", "Enter a filename");
    // An empty path, from a cancelled dialog, writes no file but still ends with "Done".
    if (!path.isEmpty() && !dump->writeFile(localPath(path), &error)) {
        myModule::output("Oh man!");
        myModule::outputUtf8("Could not write " + path + ": " + QString::fromStdString(error));
        return;
    }
    myModule::output("Done");
}

// --- e-mail -----------------------------------------------------------------

void ResultWindow::PushButton3_Action()
{
    SMTPSocket1->Address = ef_smtpserver->text().trimmed();
    // The port is always 25 here.
    SMTPSocket1->Port = 25;
    // Credentials go with this Send only when the box is ticked now: ones
    // left from an earlier Send would make every later one ask for TLS.
    if (cb_smtpauthentication->isChecked()) {
        SMTPSocket1->Username = ef_user->text().trimmed();
        SMTPSocket1->Password = ef_password->text().trimmed();
    } else {
        SMTPSocket1->Username.clear();
        SMTPSocket1->Password.clear();
    }
    mail::Message message;
    message.from = trimmed(ef_emailfrom);
    message.subject = trimmed(ef_emailsubject);
    if (wnd_messaging* window = wnd_messaging::existing())
        message.body = window->EditField1()->text().toStdString();
    message.to = trimmed(ef_emailto);

    mail::Server server;
    // Only the host is checked here; the user name and password stay with the socket.
    server.host = SMTPSocket1->Address.toStdString();
    if (auto problem = mail::checkServer(server)) {
        // Problems found before sending show as "Not sent: ..." through the same handler as a
        // failed transfer.
        SMTPSocket1_SendFailed(QString::fromStdString(*problem));
        return;
    }
    if (auto problem = mail::checkMessage(message)) {
        SMTPSocket1_SendFailed(QString::fromStdString(*problem));
        return;
    }
    // The socket does the sending, and its signals then drive the status label.
    SMTPSocket1->sendMail(message);
}

void ResultWindow::setEmailStatus(const QString& text)
{
    // setLabelText fills the label from the given text.
    setLabelText(st_emailupdate, text);
    // A long reason (a host that is not found, a certificate that has
    // expired, a refused address) runs past the tab's edge: the tooltip
    // holds it whole.
    st_emailupdate->setToolTip(text);
}

void ResultWindow::SMTPSocket1_ConnectionEstablished()
{
    setEmailStatus("Connection established...");
}

void ResultWindow::SMTPSocket1_MessageSent()
{
    setEmailStatus("Processing mail ...");
}

void ResultWindow::SMTPSocket1_MailSent()
{
    setEmailStatus("Sent...");
}

void ResultWindow::SMTPSocket1_SendFailed(const QString& reason)
{
    setEmailStatus("Not sent: " + reason);
}

// --- About ------------------------------------------------------------------

bool ResultWindow::_About_Action()
{
    wnd_about::showAbout();
    return false;
}
