#pragma once

#include "core/textvalue.h"

#include <QStringList>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Database;

// The list of a result window (lb_1 and its kin): the columns and rows of
// the last SELECT shown, the column names as headings. The rows come from
// a ResultPages (core/resultpages.h) as they come into view, so a million
// rows appear at once and scroll freely.
class RecordSetList : public QTableView {
    Q_OBJECT
public:
    explicit RecordSetList(QWidget* parent = nullptr);
    ~RecordSetList() override;

    int rowCount() const;             // ListCount
    int columnCount() const;
    QStringList headings() const;
    // The whole value, as text (a long one shows only its start in the list).
    QString cell(int row, int column) const;
    void clear();                     // DeleteAllRows: the headings stay

    // Where the list's database may hold text that is not UTF-8 (one
    // written by an older version or by another program): the encoding such
    // text is read in, asked for at every fill and kept for the rows of that
    // fill. Without it the list shows UTF-8, any other byte as U+FFFD.
    void setOlderTextSource(std::function<std::optional<Encoding>()> encodingNow);
    // What the rows shown were read with: nullopt for UTF-8 alone.
    std::optional<Encoding> olderText() const;

    // The same as bytes, as the database holds them.
    std::vector<std::string> rawHeadings() const;
    std::string rawCell(int row, int column) const;
    // Streams the rows first, first + 1, ... to visit while it returns true.
    // False when the rows could not be read.
    bool readRawRows(std::int64_t first,
                     const std::function<bool(std::int64_t row, const std::vector<std::string>& values)>& visit) const;

    // ListIndex: the lowest selected row, -1 with nothing selected; setting
    // it selects that one row (or clears the selection for -1).
    int selectedIndex() const;
    void setSelectedIndex(int row);

    // Even rows painted RGB(237,236,218) (on by default).
    void setStriped(bool on);
    // The selected rows painted RGB(66,82,255) with white text, whether or
    // not the list has the focus (off by default: the system's highlight).
    void setStripedSelection(bool on);

    // Implementation detail of dbModule::DisplayRecordSet.
    class Model;
    Model* recordModel() const;

private:
    Model* m_model;
};

namespace dbModule {

// Replaces the list's rows by the result of the SELECT. The values are read
// as UTF-8 with or without convert, since every database the program writes
// holds UTF-8; text that is not (a database from elsewhere) is read as the
// list's older-text source says, or shows as U+FFFD. A failing
// statement empties the list (its headings stay) and writes "SQL syntax
// error (dbModule)"; so does a missing connection or list. Returns false then.
// A statement that returns no rows (UPDATE, CREATE ...) is carried out and
// leaves the list without columns. Runs on the UI thread whatever the caller's.
bool DisplayRecordSet(const std::shared_ptr<Database>& db, std::string_view sql, RecordSetList* list, bool convert);
// The same for the result windows' free SQL, except that a missing
// connection throws std::runtime_error for the caller to report.
bool execSQL(std::string_view sql, const std::shared_ptr<Database>& db, RecordSetList* list, bool convert);

} // namespace dbModule
