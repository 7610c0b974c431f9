#include "core/ui/recordsetlist.h"

#include "core/database.h"
#include "core/textvalue.h"
#include "core/ui/mainaccess.h"
#include "core/ui/mymodule.h"
#include "core/ui/uithread.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <list>
#include <stdexcept>

namespace {

constexpr int kPageRows = 128;
constexpr std::size_t kCachedPages = 16;
constexpr const char* kSyntaxError = "SQL syntax error (dbModule)";

std::string newTableName()
{
    static std::atomic<int> counter{0};
    return "tavelin_list_" + std::to_string(++counter);
}

// The first statement of the text, without its trailing semicolon; empty
// when the text holds a second statement, which a fill would not run.
bool onlyStatement(sqlite3* db, const char* tail)
{
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &next, &rest) != SQLITE_OK)
            return false;
        if (next) {
            sqlite3_finalize(next);
            return false;
        }
        tail = rest;
    }
    return true;
}

std::string statementText(sqlite3_stmt* stmt)
{
    std::string text = sqlite3_sql(stmt);
    while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.pop_back();
    return text;
}

} // namespace

class RecordSetList::Model : public QAbstractTableModel {
public:
    explicit Model(QObject* parent) : QAbstractTableModel(parent) {}
    ~Model() override { dropTable(); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_names.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return display(rawValue(index.row(), index.column()));
        if (role == Qt::BackgroundRole && m_striped && index.row() % 2 == 0)
            return QColor(237, 236, 218);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < static_cast<int>(m_names.size()))
            return QString::fromUtf8(m_names[static_cast<std::size_t>(section)]);
        return {};
    }

    // Runs the statement once and keeps its result; false and the reason
    // on failure, with the rows read so far kept.
    bool load(const std::shared_ptr<Database>& db, std::string_view sql)
    {
        beginResetModel();
        dropTable();
        m_error = db ? std::string() : std::string("no database connection");
        const bool ok = db && fill(db, sql);
        endResetModel();
        return ok;
    }

    void clearRows()
    {
        beginResetModel();
        dropTable();
        endResetModel();
    }

    void setStriped(bool on)
    {
        m_striped = on;
        if (m_rows > 0)
            emit dataChanged(index(0, 0), index(static_cast<int>(m_rows) - 1, columnCount() - 1), {Qt::BackgroundRole});
    }

    const std::vector<std::string>& names() const { return m_names; }
    std::int64_t rows() const { return m_rows; }

    std::string rawValue(int row, int column) const
    {
        if (row < 0 || row >= m_rows || column < 0 || column >= static_cast<int>(m_names.size()))
            return {};
        const Page* page = pageOf(row);
        if (!page)
            return {};
        const std::size_t offset = static_cast<std::size_t>(row - page->first);
        if (offset >= page->rows.size() || static_cast<std::size_t>(column) >= page->rows[offset].size())
            return {};
        return page->rows[offset][static_cast<std::size_t>(column)];
    }

    QString display(const std::string& raw) const
    {
        // The program writes UTF-8; a database from elsewhere (or from before)
        // may hold other bytes, which show as U+FFFD.
        return QString::fromStdString(toUtf8(raw, Encoding::Utf8));
    }

    bool readRows(std::int64_t first,
                  const std::function<bool(std::int64_t, const std::vector<std::string>&)>& visit) const
    {
        if (m_table.empty() || !m_db)
            return m_rows == 0;
        Statement st(*m_db, "select * from temp." + quoteIdentifier(m_table) + " where rowid > ?1 order by rowid");
        if (!st.ok())
            return false;
        st.bindInt(1, std::max<std::int64_t>(first, 0));
        std::vector<std::string> values(m_names.size());
        std::int64_t row = std::max<std::int64_t>(first, 0);
        for (;;) {
            const Statement::Step step = st.step();
            if (step == Statement::Step::Done)
                return true;
            if (step == Statement::Step::Error)
                return false;
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = st.text(static_cast<int>(i));
            if (!visit(row++, values))
                return true;
        }
    }

    // Why the last load failed, as SQLite put it.
    const std::string& error() const { return m_error; }

private:
    struct Page {
        std::int64_t first = 0;
        std::vector<std::vector<std::string>> rows;
    };

    bool fill(const std::shared_ptr<Database>& db, std::string_view sql)
    {
        sqlite3* handle = db->handle();
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
            m_error = stmt || sqlite3_errcode(handle) != SQLITE_OK ? sqlite3_errmsg(handle) : "no statement to run";
            sqlite3_finalize(stmt);
            return false;
        }
        // The tail pointer points into a copy only when sql is not
        // terminated; re-prepare the rest from a terminated copy.
        const std::string text(sql);
        const std::size_t used = static_cast<std::size_t>(tail - sql.data());
        if (!onlyStatement(handle, text.c_str() + std::min(used, text.size()))) {
            m_error = sqlite3_errcode(handle) != SQLITE_OK ? sqlite3_errmsg(handle) : "one statement at a time";
            sqlite3_finalize(stmt);
            return false;
        }

        const int columns = sqlite3_column_count(stmt);
        if (columns == 0) {
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                m_error = sqlite3_errmsg(handle);
            sqlite3_finalize(stmt);
            m_names.clear();
            return rc == SQLITE_DONE;
        }
        std::vector<std::string> names;
        for (int i = 0; i < columns; ++i) {
            const char* name = sqlite3_column_name(stmt, i);
            names.emplace_back(name ? name : "");
        }

        db->exec("PRAGMA temp.secure_delete = 0");
        const std::string table = newTableName();
        const std::string qualified = "temp." + quoteIdentifier(table);
        m_db = db;
        m_names = std::move(names);

        // A plain query is copied by SQLite itself, which is several times
        // faster than stepping it here; anything else (PRAGMA, statements
        // with RETURNING) is stepped once and its rows inserted.
        if (sqlite3_stmt_readonly(stmt) && !sqlite3_stmt_isexplain(stmt)) {
            const std::string copy = "create temp table " + quoteIdentifier(table) + " as " + statementText(stmt);
            if (db->exec(copy)) {
                sqlite3_finalize(stmt);
                m_table = table;
                Statement count(*db, "select max(rowid) from " + qualified);
                m_rows = count.step() == Statement::Step::Row ? count.integer(0) : 0;
                return true;
            }
        }

        std::string create = "create temp table " + quoteIdentifier(table) + "(";
        std::string insert = "insert into " + qualified + " values(";
        for (int i = 0; i < columns; ++i) {
            create += (i ? ", c" : "c") + std::to_string(i);
            insert += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        create += ")";
        insert += ")";
        if (!db->exec(create)) {
            m_error = db->lastError();
            sqlite3_finalize(stmt);
            return false;
        }
        m_table = table;
        const bool ownTransaction = sqlite3_get_autocommit(handle) && db->exec("savepoint tavelin_list_fill");
        sqlite3_stmt* add = nullptr;
        int rc = sqlite3_prepare_v2(handle, insert.c_str(), -1, &add, nullptr);
        const bool prepared = rc == SQLITE_OK;
        if (prepared) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                for (int i = 0; i < columns; ++i)
                    sqlite3_bind_value(add, i + 1, sqlite3_column_value(stmt, i));
                sqlite3_step(add);
                sqlite3_reset(add);
                ++m_rows;
            }
        }
        if (!prepared || rc != SQLITE_DONE)
            m_error = sqlite3_errmsg(handle);
        sqlite3_finalize(add);
        sqlite3_finalize(stmt);
        if (ownTransaction)
            db->exec("release tavelin_list_fill");
        return prepared && rc == SQLITE_DONE;
    }

    const Page* pageOf(int row) const
    {
        const std::int64_t first = row / kPageRows * kPageRows;
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
            if (it->first == first) {
                m_pages.splice(m_pages.begin(), m_pages, it);
                return &m_pages.front();
            }
        }
        if (!m_db || m_table.empty())
            return nullptr;
        Page page;
        page.first = first;
        Statement st(*m_db, "select * from temp." + quoteIdentifier(m_table) + " where rowid > ?1 and rowid <= ?2");
        st.bindInt(1, first);
        st.bindInt(2, first + kPageRows);
        while (st.step() == Statement::Step::Row) {
            std::vector<std::string> values(m_names.size());
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = st.text(static_cast<int>(i));
            page.rows.push_back(std::move(values));
        }
        m_pages.push_front(std::move(page));
        if (m_pages.size() > kCachedPages)
            m_pages.pop_back();
        return &m_pages.front();
    }

    void dropTable()
    {
        if (m_db && !m_table.empty())
            m_db->exec("drop table if exists temp." + quoteIdentifier(m_table));
        m_table.clear();
        m_rows = 0;
        m_pages.clear();
    }

    std::shared_ptr<Database> m_db;
    std::string m_table;
    std::vector<std::string> m_names;
    std::string m_error;
    std::int64_t m_rows = 0;
    bool m_striped = true;
    mutable std::list<Page> m_pages;
};

RecordSetList::RecordSetList(QWidget* parent) : QTableView(parent), m_model(new Model(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->hide();
    // Rows of one fixed height let the view place a million of them without
    // measuring any.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setResizeContentsPrecision(kPageRows);
}

RecordSetList::~RecordSetList() = default;

int RecordSetList::rowCount() const
{
    return m_model->rowCount();
}

int RecordSetList::columnCount() const
{
    return m_model->columnCount();
}

QStringList RecordSetList::headings() const
{
    QStringList list;
    for (const std::string& name : m_model->names())
        list << QString::fromUtf8(name);
    return list;
}

QString RecordSetList::cell(int row, int column) const
{
    return m_model->display(m_model->rawValue(row, column));
}

void RecordSetList::clear()
{
    m_model->clearRows();
}

std::vector<std::string> RecordSetList::rawHeadings() const
{
    return m_model->names();
}

std::string RecordSetList::rawCell(int row, int column) const
{
    return m_model->rawValue(row, column);
}

bool RecordSetList::readRawRows(std::int64_t first,
                                const std::function<bool(std::int64_t, const std::vector<std::string>&)>& visit) const
{
    return m_model->readRows(first, visit);
}

int RecordSetList::selectedIndex() const
{
    int lowest = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (lowest < 0 || range.top() < lowest)
            lowest = range.top();
    return lowest;
}

void RecordSetList::setSelectedIndex(int row)
{
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void RecordSetList::setStriped(bool on)
{
    m_model->setStriped(on);
}

void RecordSetList::setStripedSelection(bool on)
{
    QPalette colours = on ? palette() : QApplication::palette(this);
    if (on) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            colours.setColor(group, QPalette::Highlight, QColor(66, 82, 255));
            colours.setColor(group, QPalette::HighlightedText, Qt::white);
        }
    }
    setPalette(colours);
}

RecordSetList::Model* RecordSetList::recordModel() const
{
    return m_model;
}

namespace dbModule {

namespace {

bool fillList(const std::shared_ptr<Database>& db, std::string_view sql, RecordSetList* list)
{
    if (!list) {
        myModule::output(kSyntaxError);
        return false;
    }
    const bool hadColumns = list->columnCount() > 0;
    const bool ok = list->recordModel()->load(db, sql);
    if (!ok) {
        myModule::output(kSyntaxError);
        // The fixed line alone does not say what to mend.
        if (!list->recordModel()->error().empty())
            myModule::outputUtf8(QString::fromUtf8(list->recordModel()->error()));
        return false;
    }
    // Automatic widths from the rows in view, within bounds, so a long
    // context column does not push the others out of sight.
    if (list->columnCount() > 0 || hadColumns) {
        list->resizeColumnsToContents();
        for (int c = 0; c < list->columnCount(); ++c)
            list->setColumnWidth(c, std::clamp(list->columnWidth(c), 40, 320));
    }
    return true;
}

} // namespace

bool DisplayRecordSet(const std::shared_ptr<Database>& db, std::string_view sql, RecordSetList* list, bool /*convert*/)
{
    return onUiThread([&] { return fillList(db, sql, list); });
}

bool execSQL(std::string_view sql, const std::shared_ptr<Database>& db, RecordSetList* list, bool /*convert*/)
{
    if (!db)
        throw std::runtime_error("no database connection");
    return onUiThread([&] { return fillList(db, sql, list); });
}

} // namespace dbModule
