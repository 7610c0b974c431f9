#pragma once

// Corpus text in each of the program's encodings, made by iconv's own
// tables from the UTF-8 a test writes.

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <string_view>
#include <utility>

namespace e2e {

inline std::string convert(const std::string& text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no conversion from " << from << " to " << to;
        return {};
    }
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    EXPECT_NE(result, static_cast<std::size_t>(-1)) << text << " has no form in " << to;
    out.resize(out.size() - outLeft);
    return out;
}

// The UTF-8 form of one code point, by iconv: no copy of the program's own
// encoder.
inline std::string utf8Of(char32_t code)
{
    const char utf32[4] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
                           static_cast<char>((code >> 16) & 0xFF), static_cast<char>(code >> 24)};
    return convert(std::string(utf32, sizeof utf32), "UTF-8", "UTF-32LE");
}

// Mac OS Roman by its published table. glibc's MACINTOSH differs from it at
// two bytes: it gives 0xC6 to the Greek capital delta in place of the
// increment sign and 0xF0 to U+E01E in place of the Apple logo. Those two
// are swapped before iconv, and the two glibc alone holds have no byte.
inline std::string inMacRoman(std::string utf8)
{
    const std::pair<std::string_view, std::string_view> published[] = {{"\u2206", "\u0394"},
                                                                        {"\uF8FF", "\uE01E"}};
    for (const auto& [own, glibc] : published) {
        EXPECT_EQ(utf8.find(glibc), std::string::npos) << utf8 << " has no form in Mac OS Roman";
        for (std::size_t at = utf8.find(own); at != std::string::npos; at = utf8.find(own, at + glibc.size()))
            utf8.replace(at, own.size(), glibc);
    }
    return convert(utf8, "MACINTOSH", "UTF-8");
}

// The UTF-8 text in a corpus encoding, named as the settings name it
// ("macroman", "ansi", "utf8").
inline std::string inEncoding(const std::string& utf8, const char* code)
{
    const std::string_view c = code;
    return c == "macroman" ? inMacRoman(utf8) : c == "ansi" ? convert(utf8, "CP1252", "UTF-8") : utf8;
}

} // namespace e2e
