#include "typetoken/ui/wnd_typetoken.h"

#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

namespace {

enum Tab { Reporting = 0, Sql = 1, Email = 2 };

constexpr const char* kServedItems[] = {"FileSendDatatoExcel", "FileSendDatatoFile", "About"};
// There are no KWIC blocks and no table2 behind this window: these items
// would have nothing to work on.
constexpr const char* kOtherItems[] = {"FileSendAllKWICstoFile", "OperationsGetAllKWICs", "OperationsGetWordCounts"};

} // namespace

wnd_typetoken::wnd_typetoken()
{
    installMenuBar();
    resize(1002, 716 + menuBar()->sizeHint().height());

    buildTabPanel();
    addTab("Reporting");
    addTab("SQL");
    addTab("Email output");
    buildSqlControls(Sql);
    buildEmailControls(Email);
    cb_generatesql = makeCheckBox("Generate SQL with report", 171, 68, 204, 20, formFont(), Reporting);
    buildCountLabel(Reporting);
    cb_generatetabs = makeCheckBox("Report in tab format", 171, 92, 204, 20, formFont(), Reporting);
    buildList(9, 142, 984, 554);
    lb_1->setFont(formFont("Ariel", 10));
    lb_1->setStripedSelection(true);
    buildExcelField();
    TabPanel1->setCurrentIndex(Reporting);

    // This window's Execute SQL names its own failure.
    disconnect(pb_executesql, &QPushButton::clicked, this, nullptr);
    connect(pb_executesql, &QPushButton::clicked, this, [this] { pb_executesql_Action(); });

    Event_Open();
    show();
}

wnd_typetoken::~wnd_typetoken() = default;

void wnd_typetoken::Event_Open()
{
    mydb = std::make_shared<class_db>();
    i_lb_row = 0;
}

void wnd_typetoken::pb_executesql_Action()
{
    // The family's Execute SQL does the work; the one failure it cannot
    // report in this window's words is a list without a connection to read.
    const bool redirect = cb_redirectsqlmeswindow->isChecked();
    if (!mydb || (!mydb->db && !redirect)) {
        if (redirect)
            myModule::output("[SQL: " + ef_sql->text().toStdString() + "]");
        myModule::output("Error processing SQL");
        return;
    }
    executeSQLField();
}

void wnd_typetoken::Event_EnableMenuItems()
{
    for (const char* name : kServedItems)
        if (QAction* item = menuItem(name))
            item->setEnabled(true);
    for (const char* name : kOtherItems)
        if (QAction* item = menuItem(name))
            item->setEnabled(false);
}
