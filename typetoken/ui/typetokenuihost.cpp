#include "typetoken/ui/typetokenuihost.h"

#include "core/database.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/uithread.h"

#include <QLabel>
#include <QLineEdit>

void TypeTokenUiHost::createResultsWindow()
{
    onUiThread([&] {
        m_results = new wnd_typetoken;
        m_results->hide();
    });
}

void TypeTokenUiHost::showResults(std::shared_ptr<Database> db, const std::string& finalQuery)
{
    onUiThread([&] {
        if (!m_results)
            return;
        m_results->mydb = std::make_shared<class_db>();
        m_results->mydb->db = db;
        m_results->setSQLField(QString::fromStdString(finalQuery));
        // The header values are corpus bytes, shown in the corpus encoding
        // like every other list of the program.
        dbModule::DisplayRecordSet(db, finalQuery, m_results->lb_1, true);
        m_results->show();
    });
}

void TypeTokenUiHost::discardResultsWindow()
{
    onUiThread([&] {
        if (m_results)
            m_results->deleteLater();
        m_results = nullptr;
    });
}
