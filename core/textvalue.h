#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Corpus text is bytes in one of three encodings; the display is UTF-8.
enum class Encoding { None, MacRoman, Utf8, WindowsAnsi };

// "macroman" and "utf8" name their encodings; any other code means Windows-1252.
Encoding encodingFromCode(std::string_view code);

// Re-encodes bytes from one encoding into another; nullopt where a byte
// sequence does not convert. None as the source is taken as UTF-8.
std::optional<std::string> convertEncoding(std::string_view bytes, Encoding from, Encoding to);

// Length in characters: code points for UTF-8, bytes for the single-byte encodings.
std::size_t characterCount(std::string_view bytes, Encoding encoding);

// A byte string with an encoding label. define() relabels, convert()
// re-encodes the characters into another encoding.
class TextValue {
public:
    TextValue() = default;
    TextValue(std::string bytes, Encoding label) : m_bytes(std::move(bytes)), m_label(label) {}

    const std::string& bytes() const { return m_bytes; }
    Encoding label() const { return m_label; }

    TextValue defined(Encoding label) const { return TextValue(m_bytes, label); }
    // nullopt where the text does not convert.
    std::optional<TextValue> converted(Encoding target) const;
    std::optional<std::string> toUtf8() const;

private:
    std::string m_bytes;
    Encoding m_label = Encoding::None;
};
