#pragma once

#include "core/regex.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

class Database;
class Host;
class RowSource;

// Keyword-in-context blocks of the rows of a result list.
namespace kwic {

// "KWIC", the pretext, ">>" and the match, the posttext; each line ended by CR.
std::string block(std::string_view pretext, std::string_view match, std::string_view posttext);

// What stands in place of a block that cannot be built.
std::string failureText(std::int64_t row);

// A value as the block shows it: without CRs and without white space at
// either end.
std::string blockValue(std::string_view raw);

// One record of the KWIC export file, its line end included.
std::string exportRecord(std::int64_t number, std::string_view text);

// Removes the tags from a block: every blank-separated word that holds the
// separator keeps only what comes before it. The separator is written as
// the inside of a character class (the default "\^" is a caret). Words
// never reach across a CR, so the line ends and the match line survive.
class TagStripper {
public:
    // The engine's error text when the separator makes no valid pattern.
    // A separator that is a plain set of characters is applied by byte
    // tables taken from the compiled pattern, with the same outcome as the
    // pattern and a few times faster; byteTables false keeps the pattern
    // (tests compare the two).
    static std::variant<TagStripper, std::string> make(std::string_view separator, bool byteTables = true);
    std::string strip(std::string_view block) const;
    bool usesByteTables() const { return m_tables != nullptr; }

private:
    struct Tables;
    TagStripper(Regex tagged, std::shared_ptr<const Tables> tables) : m_tagged(std::move(tagged)), m_tables(std::move(tables)) {}
    std::string stripByTables(std::string_view block) const;
    Regex m_tagged;
    std::shared_ptr<const Tables> m_tables;
};

struct Options {
    bool stripTags = false; // the settings' bool_cb_kwiksnotags
    std::string separator;  // the window's tag separator field
};

// Builds the blocks of list rows from table1. A row is found by the list's
// last "_rowid" column; a list without one stands for table1 itself, so its
// row r is the r-th row of table1. The statements are prepared once, so a
// run over every row of the list reads each row once.
class Builder {
public:
    // An invalid separator pattern shows one message box; every block is
    // then empty.
    Builder(Database* db, const Options& options, Host& host);
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // The block of one row (or the failure text).
    std::string forRow(const RowSource& list, std::int64_t row);

    // The blocks of every row of the list, in order, from the given row on.
    // Returns false when the list's rows could not be read.
    bool forAllRows(const RowSource& list, const std::function<void(std::int64_t row, const std::string& text)>& sink);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The KWIC export file: one record per row of the list, "row: " and its
// number from 1, CR, the block, CR, CR and LF. False, with the reason, when
// the file cannot be written.
bool writeExportFile(const std::string& path, Builder& builder, const RowSource& list, std::string* error);

} // namespace kwic
