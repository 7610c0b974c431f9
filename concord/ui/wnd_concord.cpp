#include "concord/ui/wnd_concord.h"

#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include <stdexcept>

namespace {

enum Tab { Reporting = 0, Sql = 1, Email = 2 };

constexpr const char* kServedItems[] = {"FileSendDatatoExcel", "FileSendDatatoFile", "About"};
constexpr const char* kOtherItems[] = {"FileSendAllKWICstoFile", "OperationsGetAllKWICs", "OperationsGetWordCounts"};

} // namespace

wnd_concord::wnd_concord()
{
    installMenuBar();
    resize(1002, 716 + menuBar()->sizeHint().height());

    buildTabPanel();
    addTab("Reporting");
    addTab("SQL");
    addTab("Email output");
    buildSqlControls(Sql);
    buildEmailControls(Email);
    buildCountLabel(Reporting);
    buildList(9, 142, 984, 554);
    lb_1->setFont(formFont("Ariel", 10));
    lb_1->setStripedSelection(true);
    buildExcelField();
    TabPanel1->setCurrentIndex(Reporting);

    // This window's Execute SQL reports its own failure text.
    disconnect(pb_executesql, &QPushButton::clicked, this, nullptr);
    connect(pb_executesql, &QPushButton::clicked, this, [this] { pb_executesql_Action(); });

    Event_Open();
    show();
}

wnd_concord::~wnd_concord() = default;

void wnd_concord::Event_Open()
{
    mydb = std::make_shared<class_db>();
    i_lb_row = 0;
}

void wnd_concord::pb_executesql_Action()
{
    const std::string sql = ef_sql->text().toStdString();
    if (cb_redirectsqlmeswindow->isChecked())
        myModule::output("[SQL: " + sql + "]");
    try {
        if (!mydb)
            throw std::runtime_error("no database holder");
        if (cb_redirectsqlmeswindow->isChecked())
            myModule::output(dbModule::execSQLGetString(sql, mydb->db.get(), false, host(), corpusEncoding()));
        else
            dbModule::execSQL(sql, mydb->db, lb_1, true);
    } catch (...) {
        myModule::output("Error processing SQL");
    }
}

void wnd_concord::Event_EnableMenuItems()
{
    for (const char* name : kServedItems)
        if (QAction* item = menuItem(name))
            item->setEnabled(true);
    for (const char* name : kOtherItems)
        if (QAction* item = menuItem(name))
            item->setEnabled(false);
}
