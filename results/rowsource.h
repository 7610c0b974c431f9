#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The rows a result window's list shows, as raw bytes: what the exports and
// the KWIC blocks read. The window's list streams them from its database;
// tests hand in a table of their own.
class RowSource {
public:
    using Visitor = std::function<bool(std::int64_t row, const std::vector<std::string>& values)>;

    virtual ~RowSource() = default;
    virtual std::vector<std::string> headings() const = 0;
    virtual std::int64_t rowCount() const = 0;
    // Calls visit for the rows first, first + 1, ... while they exist and
    // visit returns true. False when the rows could not be read.
    virtual bool readRows(std::int64_t first, const Visitor& visit) const = 0;
};

class TableRowSource : public RowSource {
public:
    TableRowSource(std::vector<std::string> headings, std::vector<std::vector<std::string>> rows)
        : m_headings(std::move(headings)), m_rows(std::move(rows))
    {
    }

    std::vector<std::string> headings() const override { return m_headings; }
    std::int64_t rowCount() const override { return static_cast<std::int64_t>(m_rows.size()); }
    bool readRows(std::int64_t first, const Visitor& visit) const override
    {
        for (std::int64_t r = first < 0 ? 0 : first; r < rowCount(); ++r)
            if (!visit(r, m_rows[static_cast<std::size_t>(r)]))
                break;
        return true;
    }

private:
    std::vector<std::string> m_headings;
    std::vector<std::vector<std::string>> m_rows;
};
