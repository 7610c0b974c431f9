#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

// What a run hands its scripts from its patterns (each written for the
// corpus, a filter's reach), made once for the encoding setting: when the
// first file's turn comes, and again only for a file whose turn finds
// another encoding, as a setting committed during the run applies from the
// next file on. Writing a pattern takes milliseconds; a corpus has
// thousands of files.
template <class Written>
class WrittenPerEncoding {
public:
    using Write = std::function<Written(const std::string& encodingCode)>;
    explicit WrittenPerEncoding(Write write) : m_write(std::move(write)) {}

    const Written& operator()(const std::string& encodingCode)
    {
        if (!m_written || encodingCode != m_encodingCode) {
            m_written = m_write(encodingCode);
            m_encodingCode = encodingCode;
        }
        return *m_written;
    }

private:
    Write m_write;
    std::string m_encodingCode;
    std::optional<Written> m_written;
};
