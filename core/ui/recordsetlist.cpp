/*
 * Shows the rows of a SQL result in a table view backed by a model over ResultPages, which loads
 * the result and holds its rows. DisplayRecordSet and execSQL both run fillList on the UI thread.
 * fillList reloads the model, reports failures through myModule::output and keeps the automatic
 * column widths within bounds. Cell bytes become UTF-8 at each read: when an older-text source is
 * set, the encoding it gave at load time decides how stored bytes read. The raw accessors return
 * the stored bytes unchanged.
 */
#include "core/ui/recordsetlist.h"

#include "core/celltext.h"
#include "core/database.h"
#include "core/resultpages.h"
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

#include <algorithm>
#include <stdexcept>

namespace {

// The fixed first line of every failure report, a null list included.
constexpr const char* kSyntaxError = "SQL syntax error (dbModule)";

} // namespace

// A view of the pages of the last result.
class RecordSetList::Model : public QAbstractTableModel {
public:
    explicit Model(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: a valid parent has no rows or columns.
        return parent.isValid() ? 0 : static_cast<int>(m_pages.rows());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_pages.names().size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The view lays out, measures and paints what it is given at every
        // paint, so it is given the start of a long value only.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return QString::fromStdString(cellText::shown(utf8(rawValue(index.row(), index.column()))));
        // Rows 0, 2, 4 and so on get the stripe colour while striping is on. Odd rows keep the
        // palette's base.
        if (role == Qt::BackgroundRole && m_striped && index.row() % 2 == 0)
            return QColor(237, 236, 218);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const auto& names = m_pages.names();
        // Only horizontal display headers have text, so the hidden vertical header gets none.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < static_cast<int>(names.size()))
            return display(names[static_cast<std::size_t>(section)]);
        return {};
    }

    bool load(const std::shared_ptr<Database>& db, std::string_view sql)
    {
        // The encoding is sampled once per load, so every cell of a result reads with the same
        // encoding. A later change shows only after the next load.
        m_olderText = m_olderTextNow ? m_olderTextNow() : std::nullopt;
        // The model resets whether or not the load succeeds, so the view drops its old indexes in
        // either case.
        beginResetModel();
        const bool ok = m_pages.load(db, sql);
        endResetModel();
        return ok;
    }

    void clearRows()
    {
        beginResetModel();
        m_pages.clear();
        endResetModel();
    }

    void setStriped(bool on)
    {
        m_striped = on;
        // With no rows nothing is announced. Otherwise only the background role of every cell is
        // marked as changed.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
    }

    const ResultPages& pages() const { return m_pages; }
    // Why the last load failed, as SQLite put it.
    const std::string& error() const { return m_pages.error(); }
    std::string rawValue(int row, int column) const { return m_pages.value(row, column); }

    QString display(const std::string& raw) const { return QString::fromStdString(utf8(raw)); }

    std::string utf8(const std::string& raw) const
    {
        // The program writes UTF-8; a database from elsewhere (or from before)
        // may hold other bytes, which are read as the list was told or show
        // as U+FFFD.
        return m_olderText ? storedTextUtf8(raw, *m_olderText) : toUtf8(raw, Encoding::Utf8);
    }

    void setOlderTextSource(std::function<std::optional<Encoding>()> encodingNow)
    {
        // The callback is called at each load rather than once. Returning nullopt means plain
        // UTF-8.
        m_olderTextNow = std::move(encodingNow);
    }
    std::optional<Encoding> olderText() const { return m_olderText; }

private:
    ResultPages m_pages;
    bool m_striped = true;
    std::function<std::optional<Encoding>()> m_olderTextNow;
    std::optional<Encoding> m_olderText;
};

// The model has the view as its parent, so Qt deletes it with the view.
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
    // Font height plus 4: a 16-pixel font gives rows 20 pixels high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // resizeColumnsToContents then measures about one page of rows instead of every row.
    horizontalHeader()->setResizeContentsPrecision(ResultPages::kPageRows);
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
    for (const std::string& name : m_model->pages().names())
        list << m_model->display(name);
    return list;
}

void RecordSetList::setOlderTextSource(std::function<std::optional<Encoding>()> encodingNow)
{
    m_model->setOlderTextSource(std::move(encodingNow));
}

std::optional<Encoding> RecordSetList::olderText() const
{
    return m_model->olderText();
}

QString RecordSetList::cell(int row, int column) const
{
    // The full value as UTF-8, without the shortening that data() applies for the view.
    return m_model->display(m_model->rawValue(row, column));
}

void RecordSetList::clear()
{
    m_model->clearRows();
}

std::vector<std::string> RecordSetList::rawHeadings() const
{
    return m_model->pages().names();
}

std::string RecordSetList::rawCell(int row, int column) const
{
    return m_model->rawValue(row, column);
}

bool RecordSetList::readRawRows(std::int64_t first,
                                const std::function<bool(std::int64_t, const std::vector<std::string>&)>& visit) const
{
    // Walks the stored rows from first, in raw bytes, through the visitor.
    return m_model->pages().readRows(first, visit);
}

int RecordSetList::selectedIndex() const
{
    // ExtendedSelection allows several ranges, and the top of the highest one wins: ranges 5–7 and
    // 2–3 give 2. No selection gives -1.
    int lowest = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (lowest < 0 || range.top() < lowest)
            lowest = range.top();
    return lowest;
}

void RecordSetList::setSelectedIndex(int row)
{
    // -1 or a row past the end clears the selection. Otherwise the whole row becomes selected and
    // current and is scrolled into view.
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
    // Off brings back the application palette for this widget, not the palette it had before.
    QPalette colours = on ? palette() : QApplication::palette(this);
    if (on) {
        // Both the active and the inactive group get the colour, so a selection keeps it when the
        // window loses focus.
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
    // When the previous result had columns, the widths are redone even when the new one has none.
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
    // convert is ignored, and onUiThread hands back the lambda's result.
    return onUiThread([&] { return fillList(db, sql, list); });
}

bool execSQL(std::string_view sql, const std::shared_ptr<Database>& db, RecordSetList* list, bool /*convert*/)
{
    // A null db throws on the calling thread before any move to the UI thread; DisplayRecordSet
    // has no such check.
    if (!db)
        throw std::runtime_error("no database connection");
    return onUiThread([&] { return fillList(db, sql, list); });
}

} // namespace dbModule
