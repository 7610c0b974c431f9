#include "results/ui/listresultwindow.h"

#include "core/dbmodule.h"
#include "core/ui/recordsetlist.h"

void ListResultWindow::showRunResult(std::shared_ptr<class_db> holder, const std::string& finalQuery)
{
    mydb = std::move(holder);
    setSQLField(QString::fromStdString(finalQuery));
    // The run stored its text as UTF-8, like every database of the program.
    dbModule::DisplayRecordSet(mydb->db, finalQuery, lb_1, true);
    showRowCount();
    show();
}

const char* ListResultWindow::sqlFailureText() const
{
    return "Error processing SQL";
}
