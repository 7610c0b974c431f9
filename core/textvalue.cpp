#include "core/textvalue.h"

#include <cerrno>
#include <iconv.h>

namespace {

const char* iconvName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::MacRoman:
        return "MACINTOSH";
    case Encoding::WindowsAnsi:
        return "CP1252";
    case Encoding::Utf8:
    case Encoding::None:
        break;
    }
    return "UTF-8";
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        unsigned int cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= bytes.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr unsigned int minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

Encoding encodingFromCode(std::string_view code)
{
    if (code == "macroman")
        return Encoding::MacRoman;
    if (code == "utf8")
        return Encoding::Utf8;
    return Encoding::WindowsAnsi;
}

std::optional<std::string> convertEncoding(std::string_view bytes, Encoding from, Encoding to)
{
    const bool fromUtf8 = from == Encoding::Utf8 || from == Encoding::None;
    const bool toUtf8 = to == Encoding::Utf8 || to == Encoding::None;
    if (fromUtf8 && toUtf8) {
        if (!isValidUtf8(bytes))
            return std::nullopt;
        return std::string(bytes);
    }
    if (from == to)
        return std::string(bytes);

    iconv_t cd = iconv_open(iconvName(to), iconvName(from));
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;

    std::string out;
    out.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                const std::size_t used = static_cast<std::size_t>(outPtr - out.data());
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = out.size() - used;
                continue;
            }
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

std::size_t characterCount(std::string_view bytes, Encoding encoding)
{
    if (encoding != Encoding::Utf8)
        return bytes.size();
    std::size_t count = 0;
    for (char c : bytes)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::optional<TextValue> TextValue::converted(Encoding target) const
{
    auto bytes = convertEncoding(m_bytes, m_label, target);
    if (!bytes)
        return std::nullopt;
    return TextValue(std::move(*bytes), target);
}

std::optional<std::string> TextValue::toUtf8() const
{
    return convertEncoding(m_bytes, m_label, Encoding::Utf8);
}
