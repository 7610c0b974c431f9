/*
 * Builds the viewer's keyword-in-context blocks. The list's _rowid column gives the id, and
 * pretext, match and posttext for that id are read from table1 through three statements that are
 * prepared once per KwicLookup and reset after each use. rawBlock joins the three parts.
 * displayBlock and exportText then strip tags in different ways. Each per-row and all-row entry
 * point first checks the list headings with rowIdColumn, and falls back to the missing-column
 * texts when a key is absent.
 */
#include "viewer/viewerkwic.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/host.h"
#include "core/regex.h"
#include "core/pattern/regexmodule.h"
#include "results/kwic.h"
#include "results/rowsource.h"

#include <variant>

namespace viewer {

namespace {

// Indexed by Impl::part's which argument: 0 pretext, 1 match, 2 posttext; rawBlock relies on this
// order.
constexpr const char* kParts[3] = {"pretext", "match", "posttext"};

// Drops each CR that directly follows a kept CR, so "a\r\r\rb" becomes "a\rb"; a leading CR and
// lone CRs stay.
std::string collapseLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' || out.empty() || out.back() != '\r')
            out += c;
    return out;
}

// Gives the first key the heading equals by regexModule::textEquals, or an empty string for any
// other heading.
std::string keyText(std::string_view heading)
{
    for (const char* key : {"_rowid", "match", "pretext", "posttext"})
        if (regexModule::textEquals(heading, key))
            return key;
    return {};
}

} // namespace

// rowId is overwritten at each _rowid match, so with two such headings the later column wins; the
// other three keys only need to be present somewhere.
std::optional<int> rowIdColumn(const std::vector<std::string>& headings)
{
    int rowId = -1;
    bool match = false, pretext = false, posttext = false;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const std::string key = keyText(headings[i]);
        if (key == "_rowid")
            rowId = static_cast<int>(i);
        match = match || key == "match";
        pretext = pretext || key == "pretext";
        posttext = posttext || key == "posttext";
    }
    if (rowId < 0 || !match || !pretext || !posttext)
        return std::nullopt;
    return rowId;
}

// parts, caretTag and blankRun are set in the constructor only; separator is built lazily by
// exportStripper and stays empty if that fails.
struct KwicLookup::Impl {
    Database* db;
    KwicOptions options;
    Host& host;
    std::unique_ptr<Statement> parts[3];
    std::optional<Regex> caretTag;
    std::optional<Regex> blankRun;
    std::optional<kwic::TagStripper> separator;
    // Set on the first export so a bad separator gives its message box once and is not retried.
    bool separatorTried = false;

    Impl(Database* d, const KwicOptions& o, Host& h) : db(d), options(o), host(h)
    {
        if (db)
            for (int i = 0; i < 3; ++i)
                parts[i] = std::make_unique<Statement>(
                    *db, std::string("select ") + kParts[i] + " from table1 where _rowid = ?1");
        if (options.stripTags) {
            // A caret, the run of printable bytes after it and the blank that
            // ends the run become one blank. A run ended by anything but a
            // blank (a TAB, a line end) is left as it is.
            caretTag.emplace(std::get<Regex>(Regex::compile("\\^[\\x21-\\xFF]* ")));
            blankRun.emplace(std::get<Regex>(Regex::compile(" +")));
        }
    }

    // One column's report text for the id without its names line, plus a
    // line end: the padded value and two line ends, or a lone line end when
    // the id has no row or the lookup fails (which writes what a failing
    // report writes).
    std::string part(int which, const std::string& id)
    {
        // Without a connection the statements were never prepared, so parts[which] would be null
        // here.
        if (!db) {
            host.output("Error producing SQL result");
            return "\r";
        }
        Statement& st = *parts[which];
        if (!st.ok()) {
            host.output("");
            return "\r";
        }
        RecordSet records;
        records.names = {kParts[which]};
        // Reset before binding so a statement left mid-step by an earlier lookup can take the new
        // id.
        st.reset();
        st.bindText(1, id);
        for (;;) {
            const Statement::Step step = st.step();
            if (step == Statement::Step::Row) {
                records.rows.push_back({storedTextUtf8(st.textView(0), options.olderText)});
                continue;
            }
            if (step == Statement::Step::Error) {
                st.reset();
                host.output("");
                return "\r";
            }
            break;
        }
        // Resetting after the last step frees the statement for the next row's lookup.
        st.reset();
        // The appended CR means find always succeeds, so substr drops exactly the names line the
        // record set text starts with.
        const std::string text = dbModule::convertRecordSetToString(records, Encoding::Utf8) + "\r";
        return text.substr(text.find('\r') + 1);
    }

    const kwic::TagStripper* exportStripper()
    {
        // Whether TagStripper::make succeeds or fails, the outcome is kept, because separatorTried
        // stays true.
        if (!separatorTried) {
            separatorTried = true;
            auto made = kwic::TagStripper::make(options.separator);
            if (auto* error = std::get_if<std::string>(&made))
                host.messageBox(*error);
            else
                separator.emplace(std::move(std::get<kwic::TagStripper>(made)));
        }
        return separator ? &*separator : nullptr;
    }
};

KwicLookup::KwicLookup(Database* db, const KwicOptions& options, Host& host)
    : m_impl(std::make_unique<Impl>(db, options, host))
{
}

KwicLookup::~KwicLookup() = default;

std::string KwicLookup::rawBlock(const std::string& rowId)
{
    const std::string pre = m_impl->part(0, rowId);
    const std::string match = m_impl->part(1, rowId);
    const std::string post = m_impl->part(2, rowId);
    return "KWIC\r" + pre + ">>" + match + post;
}

std::string KwicLookup::displayBlock(const std::string& rowId)
{
    // Example with stripTags: "a ^NN b" becomes "a  b" by the caret rule, then "a b" by the
    // blank-run rule, then CR runs collapse.
    const std::string raw = rawBlock(rowId);
    // caretTag is set only when stripTags is on, so its absence means the raw block is shown
    // unchanged.
    if (!m_impl->caretTag)
        return raw;
    const std::string untagged = m_impl->caretTag->replaceAll(raw, " ");
    return collapseLineEnds(m_impl->blankRun->replaceAll(untagged, " "));
}

std::string KwicLookup::exportText(const std::string& rowId)
{
    const std::string raw = rawBlock(rowId);
    if (!m_impl->options.stripTags)
        return raw;
    const kwic::TagStripper* stripper = m_impl->exportStripper();
    // An invalid separator yields an empty export text for every row rather than an unstripped
    // one.
    if (!stripper)
        return {};
    return collapseLineEnds(stripper->strip(raw));
}

namespace {

// Returns nullopt for a row outside the list or a column past the row's values; the callback keeps
// the first row it is given and answers false.
std::optional<std::string> idOfRow(const RowSource& list, std::int64_t row, int column)
{
    std::optional<std::string> id;
    if (row < 0 || row >= list.rowCount())
        return id;
    list.readRows(row, [&](std::int64_t, const std::vector<std::string>& values) {
        if (static_cast<std::size_t>(column) < values.size())
            id = values[static_cast<std::size_t>(column)];
        return false;
    });
    return id;
}

} // namespace

std::optional<std::string> KwicLookup::forRow(const RowSource& list, std::int64_t row)
{
    const std::optional<int> column = rowIdColumn(list.headings());
    if (!column)
        return std::nullopt;
    // A row the list no longer has (it was refilled shorter) looks up an
    // empty id, which finds no row.
    return displayBlock(idOfRow(list, row, *column).value_or(std::string()));
}

std::string KwicLookup::exportForRow(const RowSource& list, std::int64_t row)
{
    const std::optional<int> column = rowIdColumn(list.headings());
    // Example: row 4 with no match heading gives the at-row text followed by "4".
    if (!column)
        return kKwicMissingColumnsAtRow + std::to_string(row);
    return exportText(idOfRow(list, row, *column).value_or(std::string()));
}

void KwicLookup::forAllRows(const RowSource& list,
                            const std::function<void(std::int64_t row, const std::string& text)>& sink)
{
    const std::optional<int> column = rowIdColumn(list.headings());
    if (!column) {
        // Every row still reaches the sink, so the caller gets one failure line per list row.
        for (std::int64_t row = 0; row < list.rowCount(); ++row)
            sink(row, kKwicMissingColumns);
        return;
    }
    list.readRows(0, [&](std::int64_t row, const std::vector<std::string>& values) {
        const auto c = static_cast<std::size_t>(*column);
        // A row shorter than the id column looks up an empty id, which finds no row.
        sink(row, displayBlock(c < values.size() ? values[c] : std::string()));
        return true;
    });
}

void KwicLookup::exportAllRows(const RowSource& list, const std::function<void(const std::string& record)>& write)
{
    const std::optional<int> column = rowIdColumn(list.headings());
    if (!column) {
        // Records are numbered from 1: list row 0 is written as position 1.
        for (std::int64_t row = 0; row < list.rowCount(); ++row)
            write(kwic::exportRecord(row + 1, kKwicMissingColumnsAtRow + std::to_string(row)));
        return;
    }
    list.readRows(0, [&](std::int64_t row, const std::vector<std::string>& values) {
        const auto c = static_cast<std::size_t>(*column);
        write(kwic::exportRecord(row + 1, exportText(c < values.size() ? values[c] : std::string())));
        return true;
    });
}

} // namespace viewer
