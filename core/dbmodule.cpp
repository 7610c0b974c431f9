/*
 * Turns SQL results into report text for the message window. query runs a statement to its end
 * into a RecordSet of strings. execSQLGetString prepares the SQL and picks one of three layouts:
 * tab text built while rows arrive, a RecordSet for statements that change the database, or, for a
 * read-only SELECT, one pass that stores the values with their widths and pads them afterwards.
 * Padded columns are as wide as their widest entry plus 5, counted in characters of the given
 * encoding. Failures are reported through Host::output.
 */
#include "core/dbmodule.h"

#include "core/host.h"
#include "core/pattern/regexmodule.h"

#include <algorithm>

void class_db::createTemporaryTable(const std::string& name, const std::string& createStatement, Host& host)
{
    if (!db) {
        host.output("Error creating temporary table");
        return;
    }
    // A database that cannot list its tables (a damaged file) gets neither
    // statement: dropping blindly could hit the wrong table.
    const auto tables = dbModule::query(*db, "select name from sqlite_master where type = 'table'");
    if (!tables) {
        host.output("Error creating temporary table");
        return;
    }
    const bool listed = std::any_of(tables->rows.begin(), tables->rows.end(), [&](const auto& row) {
        // Whether a row matches is decided by regexModule::textEquals.
        return !row.empty() && regexModule::textEquals(row[0], name);
    });
    if (listed)
        db->exec("drop table " + quoteIdentifier(name));
    db->exec(createStatement);
}

namespace dbModule {

std::optional<RecordSet> query(Database& db, std::string_view sql, std::string* error)
{
    Statement st(db, sql);
    if (!st.ok()) {
        if (error)
            *error = st.error();
        return std::nullopt;
    }
    RecordSet records;
    // The column count is known as soon as the statement is prepared, before any step.
    for (int i = 0; i < st.columnCount(); ++i)
        records.names.push_back(st.columnName(i));
    for (;;) {
        const Statement::Step s = st.step();
        if (s == Statement::Step::Done)
            break;
        // A failure partway through discards the rows read so far.
        if (s == Statement::Step::Error) {
            if (error)
                *error = st.error();
            return std::nullopt;
        }
        std::vector<std::string> row;
        row.reserve(records.names.size());
        for (int i = 0; i < st.columnCount(); ++i)
            row.push_back(st.text(i));
        records.rows.push_back(std::move(row));
    }
    return records;
}

namespace {

// Steps the statement to its end, handing each row to onRow; false when a
// step fails.
template <class OnRow>
bool eachRow(Statement& st, OnRow&& onRow)
{
    for (;;) {
        switch (st.step()) {
        case Statement::Step::Row:
            // onRow reads the current row through the statement it captured.
            onRow();
            break;
        case Statement::Step::Done:
            return true;
        case Statement::Step::Error:
            return false;
        }
    }
}

} // namespace

std::string execSQLGetString(std::string_view sql, Database* db, bool tabs, Host& host, Encoding encoding,
                             std::optional<Encoding> olderText)
{
    if (!db) {
        host.output("Error producing SQL result");
        return {};
    }
    Statement st(*db, sql);
    if (!st.ok()) {
        host.output("");
        return {};
    }
    std::string scratch;
    // Every result of shown is copied out before shown runs again, because all calls share
    // scratch.
    const auto shown = [&](std::string_view text) {
        return olderText ? storedTextUtf8(text, *olderText, scratch) : text;
    };
    const auto cell = [&](int i) { return shown(st.textView(i)); };
    const int count = st.columnCount();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.emplace_back(shown(st.columnName(i)));

    if (tabs) {
        // Only the header goes through the RecordSet; rows are appended to the text as they are
        // stepped.
        RecordSet header{names, {}};
        std::string text = convertRecordSetToTabs(header);
        const bool read = eachRow(st, [&] {
            for (int i = 0; i < count; ++i) {
                text += cell(i);
                text += '\t';
            }
            text += '\r';
        });
        if (!read) {
            host.output("");
            return {};
        }
        return text;
    }

    // A statement that changes the database must not run twice: its rows
    // are kept and measured in memory instead.
    if (!st.readOnly()) {
        RecordSet records{names, {}};
        const bool read = eachRow(st, [&] {
            std::vector<std::string> row;
            for (int i = 0; i < count; ++i)
                row.emplace_back(cell(i));
            records.rows.push_back(std::move(row));
        });
        if (!read) {
            host.output("");
            return {};
        }
        return convertRecordSetToString(records, encoding);
    }

    // Every width is needed before the first line. The SELECT runs once
    // (a grouping report is mostly the time of its query); its values are
    // kept end to end in one buffer, smaller than the padded text made of it.
    std::vector<std::size_t> widths;
    for (const std::string& name : names)
        widths.push_back(characterCount(name, encoding));
    std::string values;
    std::vector<std::size_t> ends;
    std::vector<std::size_t> lengths;
    const bool read = eachRow(st, [&] {
        for (int i = 0; i < count; ++i) {
            const std::string_view value = cell(i);
            values.append(value);
            // ends[k] is the offset where cell k ends; cell k belongs to row k / count and column
            // k % count.
            ends.push_back(values.size());
            const std::size_t length = characterCount(value, encoding);
            lengths.push_back(length);
            widths[i] = std::max(widths[i], length);
        }
    });
    if (!read) {
        host.output("");
        return {};
    }
    // Starts at 1 for the CR that ends each line.
    std::size_t lineWidth = 1;
    for (std::size_t& width : widths) {
        // Example: names "id" and "word" with longest values of 3 and 6 characters give widths 8
        // and 11 and a line width of 20.
        width += 5;
        lineWidth += width;
    }

    std::string text;
    // Room for the header line, one line for each row and the value bytes, so the text is
    // allocated once.
    text.reserve(lineWidth * (1 + ends.size() / std::max(count, 1)) + values.size());
    for (int i = 0; i < count; ++i)
        text += myModule::getFieldString(names[i], widths[i], encoding);
    text += '\r';
    std::size_t start = 0;
    for (std::size_t cell = 0; cell < ends.size(); ++cell) {
        // Example: with 3 columns, cell 5 is column 2, the last one, so a CR follows it.
        const std::size_t column = cell % static_cast<std::size_t>(count);
        text.append(values, start, ends[cell] - start);
        // Each width already includes the 5 extra and is at least as large as any length in its
        // column, so the subtraction cannot go below zero.
        text.append(widths[column] - lengths[cell], ' ');
        start = ends[cell];
        if (column + 1 == static_cast<std::size_t>(count))
            text += '\r';
    }
    return text;
}

std::string convertRecordSetToString(const RecordSet& records, Encoding encoding)
{
    std::vector<std::size_t> widths;
    for (const std::string& name : records.names)
        widths.push_back(characterCount(name, encoding));
    for (const auto& row : records.rows)
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], characterCount(row[i], encoding));
    for (std::size_t& width : widths)
        width += 5;

    std::string text;
    for (std::size_t i = 0; i < records.names.size(); ++i)
        text += myModule::getFieldString(records.names[i], widths[i], encoding);
    text += '\r';
    for (const auto& row : records.rows) {
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            text += myModule::getFieldString(row[i], widths[i], encoding);
        text += '\r';
    }
    return text;
}

std::string convertRecordSetToTabs(const RecordSet& records)
{
    std::string text;
    for (const std::string& name : records.names) {
        text += name;
        text += '\t';
    }
    text += '\r';
    for (const auto& row : records.rows) {
        for (const std::string& value : row) {
            text += value;
            text += '\t';
        }
        text += '\r';
    }
    return text;
}

} // namespace dbModule

namespace myModule {

std::string getFieldString(std::string_view value, std::size_t width, Encoding encoding)
{
    const std::size_t length = characterCount(value, encoding);
    // A value wider than its column is replaced whole rather than cut.
    if (width < length)
        return "FORMAT ERR";
    std::string padded(value);
    padded.append(width - length, ' ');
    return padded;
}

} // namespace myModule
