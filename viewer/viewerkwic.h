#pragma once

#include "core/textvalue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Database;
class Host;
class RowSource;

// The viewer's keyword-in-context blocks. The list gives a row's _rowid
// only; pretext, match and posttext are read afresh from table1 of the
// opened file, as UTF-8. Each part keeps the look of a one-column report:
// the value padded with blanks, then two line ends.
namespace viewer {

// Shown in the KWIC area when the list lacks a key column.
inline constexpr const char* kKwicMissingColumns = "Need _ROWID, TEXT, PRETEXT, and POSTTEXT fields to complete KWIC.";
// The export text of a row when the list lacks a key column; the row index follows.
inline constexpr const char* kKwicMissingColumnsAtRow =
    "Need _ROWID, TEXT, PRETEXT, and POSTTEXT fields to complete KWIC at row ";
inline constexpr const char* kKwicExportFailed = "Error writing KWICs to file";

// The column of the last "_rowid" heading when the headings hold _rowid,
// match, pretext and posttext; nullopt when one is missing.
std::optional<int> rowIdColumn(const std::vector<std::string>& headings);

// The tag settings the blocks follow.
struct KwicOptions {
    bool stripTags = false;      // the settings' bool_cb_kwiksnotags
    std::string separator;       // the settings' str_ef_tagfield_separator (export text only)
    // A file of an older version or of another program may hold its text
    // in a corpus encoding: a part that is not UTF-8 is read in this one.
    Encoding olderText = Encoding::MacRoman;
};

// Builds blocks for the rows of one list. The three lookups are prepared
// once, so a pass over every row reads each row once.
class KwicLookup {
public:
    KwicLookup(Database* db, const KwicOptions& options, Host& host);
    ~KwicLookup();
    KwicLookup(const KwicLookup&) = delete;
    KwicLookup& operator=(const KwicLookup&) = delete;

    // "KWIC", CR, the pretext part, ">>", the match part, the posttext part.
    std::string rawBlock(const std::string& rowId);

    // The block the KWIC area shows: with tags stripped, caret tags lose
    // their tag, blank runs become one blank and line-end runs one line end.
    std::string displayBlock(const std::string& rowId);

    // The block the export writes: with tags stripped, tags by the settings'
    // separator, a blank in front and one at the end. An invalid separator
    // shows one message box and makes every export text empty.
    std::string exportText(const std::string& rowId);

    // getKwic: the text for a list row, nullopt when a key column is missing.
    std::optional<std::string> forRow(const RowSource& list, std::int64_t row);
    // returnKwic: the export text of a list row.
    std::string exportForRow(const RowSource& list, std::int64_t row);

    // Every row's display block, or its failure line, in list order.
    void forAllRows(const RowSource& list, const std::function<void(std::int64_t row, const std::string& text)>& sink);

    // The KWIC export file's text: "row: ", the position from 1, CR, the
    // export text, CR, CR and a line end, for every row in order.
    void exportAllRows(const RowSource& list, const std::function<void(const std::string& record)>& write);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace viewer
