/*
 * The search results window: it adds the tabs Reporting, KWICs, SQL and Email output, places the
 * shared ResultWindow controls and its own, and fills the report list with one entry per header
 * tag. Selecting a list row builds that row's KWIC from the window's database with kwic::Builder
 * and shows it in the KWIC area. The m_inLookup flag is set whenever the code moves the list
 * selection itself, so the selection handler does not start a second lookup. Get reports passes
 * the ticked entries and the Reporting options to reports::getReports.
 */
#include "results/ui/wnd_results.h"

#include "core/ui/filedialogs.h"
#include "core/ui/mainaccess.h"
#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/textarea.h"
#include "results/kwic.h"
#include "results/reports.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QTabWidget>

namespace {

// The form's height without the menu bar; the constructor adds the menu bar's height, and
// resizeEvent keeps the help label 716 - 82 = 634 pixels above the content's bottom edge.
constexpr int kFormHeight = 716;
constexpr int kHelpLabelTop = 82;

} // namespace

wnd_results::wnd_results()
{
    const QFont system12 = formFont({}, 12);
    const QFont system = formFont();

    buildKwicArea();

    buildTabPanel();
    const int reporting = addTab("Reporting");
    const int kwics = addTab("KWICs");
    const int sql = addTab("SQL");
    const int email = addTab("Email output");
    // Controls placed on a tab show only while it is in front, so the Reporting controls are the
    // visible ones at open.
    TabPanel1->setCurrentIndex(reporting);

    PushButton2 = makeButton("Get reports", 28, 101, 118, 20, system12, reporting);
    cb_kwiksnotags = makeCheckBox("KWICs without tags", 23, 42, 165, 20, system12, kwics);
    cb_kwiksnotags->setChecked(true);
    cb_redirectkwictooutput = makeCheckBox("Always transfer KWIC to output", 23, 74, 216, 20, system12, kwics);
    StaticText1 = makeLabel("Single click a row to see its KWIC\rDouble click a row to transfer KWIC to output", 266,
                            kHelpLabelTop, 287, 40, system12, kwics);
    // The "\r" given to makeLabel is replaced by "\n", so the two sentences show on two lines.
    StaticText1->setText("Single click a row to see its KWIC\nDouble click a row to transfer KWIC to output");
    buildSqlControls(sql);
    buildEmailControls(email);
    cb_generatesql = makeCheckBox("Generate SQL with report", 171, 68, 204, 20, system, reporting);
    ef_tagfield_separator = makeTextField("`", 456, 45, 43, 22, system, kwics);
    StaticText9 = makeLabel("Tag field separator ", 288, 46, 138, 20, system, kwics);
    ef_divisor = makeTextField("1000", 551, 99, 80, 22, system, reporting);
    StaticText10 = makeLabel("Norming multiplier", 402, 100, 129, 20, system, reporting);
    buildCountLabel(reporting);
    cb_generatetabs = makeCheckBox("Report in tab format", 171, 92, 204, 20, system, reporting);

    buildList(242, 142, 751, 296);
    lb_1->setFont(formFont("Ariel", 10));

    buildReportList(9, 142, 224, 296);

    buildExcelField();

    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    // selectionChanged also fires for selections the code sets; while m_inLookup is true it must
    // not call lb_1_Change, or each lookup would start another one.
    connect(lb_1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_inLookup)
            lb_1_Change();
    });
    connect(lb_1, &QAbstractItemView::doubleClicked, this, [this] { lb_1_DoubleClick(); });
    connect(lb_othercounts, &QTableWidget::cellClicked, this,
            [this](int row, int column) { lb_othercounts_CellClick(row, column); });

    installMenuBar();
    addKwicMenuHandlers();

    // The window is 1002 pixels wide; its height is the form height plus whatever the menu bar
    // needs.
    resize(1002, kFormHeight + menuBar()->sizeHint().height());
    // Event_Open runs last because it fills the report list built above.
    Event_Open();
}

wnd_results::~wnd_results() = default;

// --- opening and the report list ---------------------------------------------

void wnd_results::Event_Open()
{
    // Each open starts with a new, empty database holder.
    mydb = std::make_shared<class_db>();
    // The header tags are corpus bytes. The search run makes their UTF-8 the
    // column names, and the entries must name those columns.
    MainWindowAccess& main = mainWindow();
    // The header tags are decoded from the encoding chosen in the main window's preferences.
    const std::string tags = toUtf8(main.mainState().header_str, encodingFromCode(main.self_prefs().str_pm_encoding));
    for (const std::string& name : reports::reportEntryNames(tags, host()))
        appendReportEntry(name);
    i_lb_row = 0;
}

void wnd_results::lb_othercounts_CellClick(int, int)
{
    // A click on any cell brings the first tab, Reporting, to the front.
    TabPanel1->setCurrentIndex(0);
    update();
}

// --- reports ------------------------------------------------------------------

void wnd_results::PushButton2_Action()
{
    // Any exception from reading the options or building the reports ends in one message to the
    // output.
    try {
        const std::vector<std::string> ticked = tickedReportEntries();
        reports::ReportOptions options;
        options.generateSql = cb_generatesql->isChecked();
        options.tabs = cb_generatetabs->isChecked();
        options.divisor = ef_divisor->text().toStdString();
        reports::getReports(mydb.get(), ticked, options, host());
    } catch (...) {
        myModule::output("Problem creating reports");
    }
}

// --- KWIC -----------------------------------------------------------------------

namespace {

kwic::Options kwicOptions(const QLineEdit* separator)
{
    // Whether tags are left out is read from the main window's preferences; only the separator
    // comes from this window's field.
    return {mainWindow().self_prefs().bool_cb_kwiksnotags, separator->text().toStdString()};
}

} // namespace

void wnd_results::lb_1_Change()
{
    i_lb_row = lb_1->selectedIndex();
    getKwic(i_lb_row);
}

void wnd_results::getKwic(int row)
{
    const std::string text = returnKwic(row);
    if (cb_redirectkwictooutput->isChecked())
        myModule::output(text);
    myModule::appendToTextEdit(text, ef_kwic);
}

std::string wnd_results::returnKwic(int row)
{
    // A failed lookup gives kwic::failureText for the row instead of an exception, and the row is
    // selected again in both cases.
    m_inLookup = true;
    std::string text;
    try {
        kwic::Builder builder(database(), kwicOptions(ef_tagfield_separator), host());
        text = builder.forRow(ListRows(lb_1), row);
    } catch (...) {
        text = kwic::failureText(row);
    }
    setListboxSelection(row);
    m_inLookup = false;
    return text;
}

void wnd_results::setListboxSelection(int row)
{
    // The previous flag value is restored, so a call made while a lookup or an all-KWICs run has
    // set the flag leaves it set.
    const bool inLookup = m_inLookup;
    m_inLookup = true;
    lb_1->setSelectedIndex(row);
    m_inLookup = inLookup;
}

void wnd_results::allKwics(const std::function<void(std::int64_t, const std::string&)>& sink, Host& host)
{
    kwic::Builder builder(database(), kwicOptions(ef_tagfield_separator), host);
    builder.forAllRows(ListRows(lb_1), sink);
}

bool wnd_results::_OperationsGetAllKWICs_Action()
{
    m_inLookup = true;
    showAllKwics(cb_redirectkwictooutput->isChecked(),
                 [this](Host& messages, const KwicSink& sink) { allKwics(sink, messages); });
    // After all rows the selection ends on the last row: with 50 rows, index 49.
    setListboxSelection(lb_1->rowCount() - 1);
    m_inLookup = false;
    return false;
}

bool wnd_results::_FileSendAllKWICstoFile_Action()
{
    const QString path = fileDialogs::chooseSaveFile(this, "kwics.txt");
    // A cancelled dialog, with an empty path, is reported as a write error.
    if (path.isEmpty()) {
        myModule::output("Error writing KWICs to file");
        return false;
    }
    m_inLookup = true;
    std::string error;
    kwic::Builder builder(database(), kwicOptions(ef_tagfield_separator), host());
    // QFile::encodeName turns the path into the file system's byte form.
    if (!kwic::writeExportFile(QFile::encodeName(path).toStdString(), builder, ListRows(lb_1), &error)) {
        myModule::output("Error writing KWICs to file");
        myModule::outputUtf8(path + ": " + QString::fromStdString(error));
    }
    setListboxSelection(lb_1->rowCount() - 1);
    m_inLookup = false;
    return false;
}

// The help label keeps its distance from the bottom edge; nothing else moves.
void wnd_results::resizeEvent(QResizeEvent* event)
{
    ResultWindow::resizeEvent(event);
    // With the content 716 pixels high the label sits at 82; at 816 it moves to 182.
    const int bottomGap = kFormHeight - kHelpLabelTop;
    StaticText1->move(StaticText1->x(), m_content->height() - bottomGap);
}
