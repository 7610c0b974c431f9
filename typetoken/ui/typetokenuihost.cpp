#include "typetoken/ui/typetokenuihost.h"

#include "core/database.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/uithread.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

TypeTokenUiHost::TypeTokenUiHost(const std::atomic<bool>& cancelFlag, std::function<void()> raiseCancel)
    : m_cancelFlag(cancelFlag), m_raiseCancel(std::move(raiseCancel))
{
}

void TypeTokenUiHost::openProgress(int last, const std::string& ofCaption)
{
    onUiThread([&] {
        auto* window = new wnd_processing_typetoken;
        window->PB()->setMaximum(last);
        window->st_max()->setText(QString::fromStdString(ofCaption));
        if (m_raiseCancel)
            QObject::connect(window, &wnd_processing_progress::cancelRequested, window, m_raiseCancel);
        m_progress = window;
    });
}

void TypeTokenUiHost::updateProgress(int position)
{
    // The run does not wait for a repaint.
    postToUiThread([window = m_progress, position] {
        if (window)
            window->update(position);
    });
}

void TypeTokenUiHost::closeProgress()
{
    // Queued behind the pending updates, so the window is gone for good.
    onUiThread([&] {
        if (m_progress)
            m_progress->close();
        m_progress = nullptr;
    });
}

bool TypeTokenUiHost::cancelled()
{
    return m_cancelFlag.load();
}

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
