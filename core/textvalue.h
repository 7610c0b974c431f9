#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Corpus files are bytes in one of three encodings; everything inside the
// program (databases, messages, lists, text areas) is UTF-8. Corpus bytes
// become UTF-8 once, where they are read, through this one conversion.
enum class Encoding { None, MacRoman, Utf8, WindowsAnsi };

// "macroman" and "utf8" name their encodings; any other code means Windows-1252.
Encoding encodingFromCode(std::string_view code);

// Whether each character of the corpus is one byte.
inline bool isOneByte(Encoding corpus)
{
    return corpus == Encoding::MacRoman || corpus == Encoding::WindowsAnsi;
}

// The bytes read in their encoding (None reads as UTF-8) and written as
// UTF-8; Mac OS Roman by its published table (0xC6 is the increment sign,
// 0xF0 the Apple logo), which glibc's MACINTOSH table is not. It never
// fails: every byte that does not start a character of the encoding (a
// broken UTF-8 sequence, one of Windows-1252's five undefined bytes 0x81
// 0x8D 0x8F 0x90 0x9D) becomes one U+FFFD, and the rest of the text stays
// as it is. UTF-8 is read strictly, by the rule of isUtf8: an
// overlong form, a surrogate, a code point past U+10FFFF or a five- or
// six-byte form is broken too, one U+FFFD per byte.
std::string toUtf8(std::string_view bytes, Encoding from);

// The same conversion for a text that arrives in pieces (a file read block
// by block): a character cut at the end of one piece is completed by the
// next, so the pieces give exactly what toUtf8 gives for the whole text.
// Each piece's output holds whole characters only.
class Utf8Decoder {
public:
    explicit Utf8Decoder(Encoding from);
    ~Utf8Decoder();
    Utf8Decoder(const Utf8Decoder&) = delete;
    Utf8Decoder& operator=(const Utf8Decoder&) = delete;

    // Appends the UTF-8 of the piece to out; a cut character at its end
    // waits for the next piece.
    void append(std::string_view bytes, std::string& out);
    // Ends the text: a cut character left over becomes U+FFFD per byte.
    void finish(std::string& out);

private:
    void convert(std::string_view bytes, std::string& out, bool last);

    Encoding m_from;
    void* m_cd;
    std::string m_pending;
};

// The one byte that a character, given as its UTF-8 form, has in a
// one-byte corpus encoding (Mac OS Roman, Windows-1252), by the same table
// that toUtf8 reads; nothing for a character the encoding cannot hold and
// under UTF-8.
std::optional<unsigned char> byteInEncoding(std::string_view utf8Character, Encoding encoding);

// True when no byte is above 0x7F: such text reads the same in every
// encoding here, UTF-8 included, and needs no conversion.
bool isAscii(std::string_view bytes);

// True when the bytes are UTF-8 throughout (no overlong forms, surrogates
// or code points past U+10FFFF): exactly the text that toUtf8 keeps as it
// is under Encoding::Utf8.
bool isUtf8(std::string_view bytes);

// Text read back from a database, as UTF-8. Every database this program
// writes holds UTF-8, which is kept as it is: the result is a view of the
// bytes themselves, no copy. One written by an older version or by another
// program may hold a corpus encoding; text that is not UTF-8 is read in
// `older` by toUtf8, into scratch, and the view is of that.
std::string_view storedTextUtf8(std::string_view bytes, Encoding older, std::string& scratch);
std::string storedTextUtf8(std::string_view bytes, Encoding older);

// A name from the file system (a corpus file, a folder path) as UTF-8:
// kept as it is when it is UTF-8 already, else read in the corpus encoding
// by toUtf8, so a Latin-1 name under Windows ANSI keeps its letters.
std::string nameToUtf8(std::string_view bytes, Encoding corpus);

// The UTF-8 byte-order mark. At the start of a corpus file it is no part
// of the text in any of the corpus encodings: editors put it there to mark
// the file as UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The bytes of a corpus file less a byte-order mark at their start.
inline std::string_view withoutByteOrderMark(std::string_view fileStart)
{
    if (fileStart.starts_with(kUtf8ByteOrderMark))
        fileStart.remove_prefix(kUtf8ByteOrderMark.size());
    return fileStart;
}

// Unicode lowercase of UTF-8 text (as toUtf8 gives it).
std::string lowercaseUtf8(std::string_view utf8);

// Length in characters: code points for UTF-8, bytes for the single-byte encodings.
std::size_t characterCount(std::string_view bytes, Encoding encoding);

// A byte string with an encoding label. defined() relabels; toUtf8() reads
// the bytes in their label's encoding by the one conversion above.
class TextValue {
public:
    TextValue() = default;
    TextValue(std::string bytes, Encoding label) : m_bytes(std::move(bytes)), m_label(label) {}

    const std::string& bytes() const { return m_bytes; }
    Encoding label() const { return m_label; }

    TextValue defined(Encoding label) const { return TextValue(m_bytes, label); }
    std::string toUtf8() const { return ::toUtf8(m_bytes, m_label); }

private:
    std::string m_bytes;
    Encoding m_label = Encoding::None;
};
