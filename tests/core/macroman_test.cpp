// Mac OS Roman is read and written by its published table, the one perl's
// Encode holds ("MacRoman"), byte for byte: glibc's MACINTOSH table differs
// from it (0xC6 is the increment sign, not the Greek capital delta).
#include "common/cutdecoding.h"
#include "core/pattern/codepoints.h"
#include "core/process.h"
#include "core/textvalue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The code point perl's Encode reads for each byte 0 to 255 in Mac OS Roman.
std::vector<char32_t> perlMacRoman()
{
    const ProcessResult result =
        runProcess({"perl", "-MEncode", "-e",
                    "print ord($_), qq(\\n) for split //, decode('MacRoman', join('', map { chr } 0 .. 255));"},
                   std::chrono::seconds(60));
    EXPECT_TRUE(result.succeeded()) << result.error << result.err;
    std::vector<char32_t> codes;
    std::istringstream lines(result.out);
    for (unsigned long code = 0; lines >> code;)
        codes.push_back(static_cast<char32_t>(code));
    EXPECT_EQ(codes.size(), 256u);
    return codes;
}

TEST(MacRoman, EveryByteIsThePublishedCharacterBothWays)
{
    const std::vector<char32_t> codes = perlMacRoman();
    ASSERT_EQ(codes.size(), 256u);
    std::string allBytes;
    std::string allCharacters;
    for (unsigned byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        // Encode leaves DEL out of its table; it is DEL in Python's and
        // in every ASCII-compatible encoding, and ASCII stays as it is here.
        const char32_t code = byte == 0x7F ? U'\x7F' : codes[byte];
        const std::string utf8 = codePoints::utf8Of(code);
        const std::string one(1, static_cast<char>(byte));
        allBytes += one;
        allCharacters += utf8;
        EXPECT_EQ(toUtf8(one, Encoding::MacRoman), utf8);
        EXPECT_EQ(codePoints::characterOfByte(static_cast<unsigned char>(byte), Encoding::MacRoman), code);
        EXPECT_EQ(byteInEncoding(utf8, Encoding::MacRoman), std::optional<unsigned char>(static_cast<unsigned char>(byte)));
    }
    EXPECT_EQ(toUtf8(allBytes, Encoding::MacRoman), allCharacters);
    // Read in pieces that cut the text anywhere, as a file is read.
    for (std::size_t cut = 0; cut <= allBytes.size(); cut += 7)
        ASSERT_EQ(testSupport::decodedInTwoPieces(allBytes, cut, Encoding::MacRoman), allCharacters) << "cut at " << cut;
}

TEST(MacRoman, CharactersOutsideTheTableHaveNoByte)
{
    // The characters glibc's table has at 0xC6 and 0xF0, and others the
    // encoding cannot hold; and more than one character is never one byte.
    for (const char32_t code : {U'\u0394', U'\uE01E', U'\u01E3', U'\u20A4', U'\uFFFD', U'\U0001F600'})
        EXPECT_EQ(byteInEncoding(codePoints::utf8Of(code), Encoding::MacRoman), std::nullopt) << std::hex << static_cast<unsigned long>(code);
    EXPECT_EQ(byteInEncoding("\u2206\u2260", Encoding::MacRoman), std::nullopt);
    EXPECT_EQ(byteInEncoding("ab", Encoding::MacRoman), std::nullopt);
    EXPECT_EQ(byteInEncoding("", Encoding::MacRoman), std::nullopt);
    EXPECT_EQ(byteInEncoding("\xC6", Encoding::MacRoman), std::nullopt); // not UTF-8
    EXPECT_EQ(byteInEncoding("\u2206", Encoding::MacRoman), std::optional<unsigned char>(0xC6));
    EXPECT_EQ(byteInEncoding("\u2206", Encoding::Utf8), std::nullopt);
}

} // namespace
