#include "results/storedtextrows.h"

std::vector<std::string> StoredTextRows::headings() const
{
    std::vector<std::string> names = m_rows.headings();
    if (m_olderText)
        for (std::string& name : names)
            name = storedTextUtf8(name, *m_olderText);
    return names;
}

bool StoredTextRows::readRows(std::int64_t first, const Visitor& visit) const
{
    if (!m_olderText)
        return m_rows.readRows(first, visit);
    const Encoding older = *m_olderText;
    // Rows that are UTF-8 throughout, as every row the program wrote, go on
    // as they came; only a row with older text is copied to be read anew.
    std::vector<std::string> read;
    return m_rows.readRows(first, [&](std::int64_t row, const std::vector<std::string>& values) {
        std::size_t bad = 0;
        while (bad < values.size() && isUtf8(values[bad]))
            ++bad;
        if (bad == values.size())
            return visit(row, values);
        read.assign(values.begin(), values.end());
        for (std::size_t i = bad; i < read.size(); ++i)
            if (!isUtf8(read[i]))
                read[i] = toUtf8(read[i], older);
        return visit(row, read);
    });
}
