#pragma once

#include <QStringList>
#include <QTableView>

#include <memory>
#include <string_view>

class Database;

// The list of a result window (lb_1 and its kin): the columns and rows of
// the last SELECT shown, the column names as headings. Rows are fetched
// from the database as they come into view, so a million rows stay fast.
class RecordSetList : public QTableView {
    Q_OBJECT
public:
    explicit RecordSetList(QWidget* parent = nullptr);
    ~RecordSetList() override;

    int rowCount() const;             // ListCount
    int columnCount() const;
    QStringList headings() const;
    QString cell(int row, int column) const; // as shown (UTF-8)
    void clear();                     // DeleteAllRows

    // Implementation detail of dbModule::DisplayRecordSet.
    class Model;
    Model* recordModel() const;

private:
    Model* m_model;
};

namespace dbModule {

// Replaces the list's rows by the result of the SELECT; with convert the
// values are read in the corpus encoding of the settings. A failing SELECT
// empties the list and writes "SQL syntax error (dbModule)". Returns false then.
bool DisplayRecordSet(const std::shared_ptr<Database>& db, std::string_view sql, RecordSetList* list, bool convert);
// The same for the result windows' free SQL.
bool execSQL(std::string_view sql, const std::shared_ptr<Database>& db, RecordSetList* list, bool convert);

} // namespace dbModule
