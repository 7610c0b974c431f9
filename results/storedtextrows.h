#pragma once

#include "core/textvalue.h"
#include "results/rowsource.h"

#include <optional>

// The rows of a list as its window shows them. A window over a database
// that an older version or another program wrote reads every heading and
// value that is not UTF-8 in an encoding of its choice; the other windows,
// whose databases the program wrote, pass the rows on untouched.
class StoredTextRows : public RowSource {
public:
    StoredTextRows(const RowSource& rows, std::optional<Encoding> olderText) : m_rows(rows), m_olderText(olderText) {}

    std::vector<std::string> headings() const override;
    std::int64_t rowCount() const override { return m_rows.rowCount(); }
    bool readRows(std::int64_t first, const Visitor& visit) const override;

private:
    const RowSource& m_rows;
    std::optional<Encoding> m_olderText;
};
