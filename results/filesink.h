#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

// Collects text into large blocks before handing it to a file, so a long
// export costs few writes; remembers the first failure.
class FileSink {
public:
    explicit FileSink(std::FILE* file) : m_file(file) { m_buffer.reserve(kBlock + 4096); }

    void add(std::string_view text)
    {
        m_buffer.append(text);
        if (m_buffer.size() >= kBlock)
            flush();
    }
    bool ok() const { return m_ok; }
    // Writes what is left; false, with the reason, when any write failed.
    bool finish(std::string* error)
    {
        flush();
        if (m_ok && std::fflush(m_file) != 0)
            fail();
        if (!m_ok && error)
            *error = m_error;
        return m_ok;
    }

private:
    static constexpr std::size_t kBlock = 1 << 20;

    void flush()
    {
        if (m_ok && !m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
            fail();
        m_buffer.clear();
    }
    void fail()
    {
        m_ok = false;
        m_error = std::strerror(errno);
    }

    std::FILE* m_file;
    std::string m_buffer;
    bool m_ok = true;
    std::string m_error;
};
