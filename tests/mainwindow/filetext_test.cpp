/*
 * Checks the file readers and the display conversion: readFirstLines returns the raw bytes up to a
 * line limit, readWholeFile returns the whole file with every line ended by LF, and displayText
 * turns bytes in a chosen encoding into UTF-8 with LF line ends. The cases cover CR, CRLF and
 * mixed line ends, lines longer than a read block, odd file names, paths that are no regular file,
 * and a UTF-8 byte-order mark at the start.
 */
#include "mainwindow/filetext.h"

#include "common/scratchfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using fileText::displayText;
using fileText::readFirstLines;
using fileText::readWholeFile;

TEST(ReadFirstLines, StopsAfterTheLineLimit)
{
    testSupport::ScratchFolder dir;
    std::string text;
    // 600 numbered lines against a limit of 500: the result must end with the 500th line and hold
    // exactly 500 LFs.
    for (int i = 1; i <= 600; ++i)
        text += "line " + std::to_string(i) + "\n";
    dir.write("long.txt", text);
    auto first = readFirstLines(dir.file("long.txt"), 500);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->substr(first->size() - 9), "line 500\n");
    EXPECT_EQ(std::count(first->begin(), first->end(), '\n'), 500);

    dir.write("short.txt", "a\nb");
    // A file with fewer lines than the limit comes back unchanged, and no LF is added to a last
    // line without one, unlike readWholeFile.
    EXPECT_EQ(readFirstLines(dir.file("short.txt"), 500), "a\nb");
    dir.write("empty.txt", "");
    EXPECT_EQ(readFirstLines(dir.file("empty.txt"), 500), "");
}

TEST(ReadFirstLines, CrAndCrLfEndLinesToo)
{
    testSupport::ScratchFolder dir;
    const struct {
        const char* name;
        std::string text;
        std::size_t lines;
        std::string expected;
    } cases[] = {
        {"cr.txt", "a\rb\rc\r", 2, "a\rb\r"},
        {"crlf.txt", "a\r\nb\r\nc\r\n", 2, "a\r\nb\r\n"},
        {"mixed.txt", "a\rb\nc\r\nd", 3, "a\rb\nc\r\n"},
        {"cr-last.txt", "a\r", 1, "a\r"},
    };
    // Each of CR, LF and CRLF ends one line, so "mixed.txt" with a limit of 3 stops after "a\r",
    // "b\n" and "c\r\n", leaving "d".
    for (const auto& c : cases) {
        dir.write(c.name, c.text);
        EXPECT_EQ(readFirstLines(dir.file(c.name), c.lines), c.expected) << c.name;
    }

    // A CR LF pair split across two read blocks is one line end.
    const std::string first(65535, 'x');
    // 65535 bytes of 'x' put the CR at byte 65536 and its LF at byte 65537; two lines must still
    // end after "second\r\n".
    dir.write("split.txt", first + "\r\nsecond\r\nthird\r\n");
    EXPECT_EQ(readFirstLines(dir.file("split.txt"), 2), first + "\r\nsecond\r\n");
}

TEST(ReadFirstLines, LongLinesAcrossReadBlocks)
{
    testSupport::ScratchFolder dir;
    const std::string big(200000, 'x');
    dir.write("big.txt", big + "\n" + big + "\nrest\n");
    // The 200000-byte first line comes back whole with its LF and nothing of the second line.
    auto first = readFirstLines(dir.file("big.txt"), 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, big + "\n");
}

TEST(ReadWholeFile, EveryLineEndsWithLf)
{
    testSupport::ScratchFolder dir;
    // An LF is added only where the last line lacks one; an empty file gives an empty string.
    dir.write("a.txt", "one\ntwo");
    EXPECT_EQ(readWholeFile(dir.file("a.txt")), "one\ntwo\n");
    dir.write("b.txt", "one\n");
    EXPECT_EQ(readWholeFile(dir.file("b.txt")), "one\n");
    dir.write("c.txt", "");
    EXPECT_EQ(readWholeFile(dir.file("c.txt")), "");
}

TEST(ReadFile, AnyNameWorksAndWhatIsNoFileFails)
{
    testSupport::ScratchFolder dir;
    // The name mixes quotes, shell syntax, a backslash and a byte that is not valid UTF-8; both
    // readers must open it as given.
    const std::string name = "it's \"q\" $(touch pwned) `x`; \\ \xE9.txt";
    dir.write(name, "content\n");
    EXPECT_EQ(readFirstLines(dir.file(name), 500), "content\n");
    EXPECT_EQ(readWholeFile(dir.file(name)), "content\n");

    std::string error;
    EXPECT_FALSE(readFirstLines(dir.file("missing"), 500, &error));
    EXPECT_FALSE(error.empty());
    dir.write("sub/x", "");
    // A directory is refused as a file.
    EXPECT_FALSE(readWholeFile(dir.file("sub")));
    // A FIFO with no writer would hang a plain blocking read; the call has to return a failure
    // instead.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(readFirstLines(dir.file("pipe"), 500)); // must not block
}

TEST(DisplayText, ShowsEveryByteInTheChosenEncoding)
{
    const struct {
        std::string bytes;
        Encoding encoding;
        std::string utf8;
    } cases[] = {
        {"caf\x8E", Encoding::MacRoman, "caf\xC3\xA9"},
        {"caf\xE9", Encoding::WindowsAnsi, "caf\xC3\xA9"},
        {"\x80 euro", Encoding::WindowsAnsi, "\xE2\x82\xAC euro"},
        // Bytes Windows-1252 leaves undefined do not hide the rest of the text.
        {"a\x81" "b\x8D" "c\x8F" "d\x90" "e\x9D" "f", Encoding::WindowsAnsi,
         "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d\xEF\xBF\xBD" "e\xEF\xBF\xBD" "f"},
        {"caf\xC3\xA9", Encoding::Utf8, "caf\xC3\xA9"},
        {"bad \xE9 utf8 \xF0\x9F\x98\x80", Encoding::Utf8, "bad \xEF\xBF\xBD utf8 \xF0\x9F\x98\x80"},
        {"cut \xC3", Encoding::Utf8, "cut \xEF\xBF\xBD"},
        {"overlong \xC0\xAF", Encoding::Utf8, "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"mac\rlines\r\ndos\nunix", Encoding::MacRoman, "mac\nlines\ndos\nunix"},
        {"", Encoding::Utf8, ""},
    };
    // Undecodable input in UTF-8 becomes the replacement character, one per bad byte, so the
    // overlong pair gives two; a cut sequence at the end gives one, and CR or CRLF become LF in
    // every encoding.
    for (const auto& c : cases)
        EXPECT_EQ(displayText(c.bytes, c.encoding), c.utf8) << c.bytes;
}

// A file that begins with a UTF-8 byte-order mark shows as the same file
// without it, in the preview and in the file view: the mark is no text.
TEST(FileText, AByteOrderMarkAtTheStartIsNoText)
{
    testSupport::ScratchFolder dir;
    // The second text is the first two bytes of the mark alone, which must be kept; the others
    // cover a header line, CRLF ends and an empty body.
    const std::string texts[] = {">>titel: Debian\nDas Haus\n", "\xEF\xBB", "a\r\nb", ""};
    for (const std::string& text : texts) {
        SCOPED_TRACE("\"" + text + "\"");
        dir.write("marked.txt", "\xEF\xBB\xBF" + text);
        dir.write("plain.txt", text);
        // Both a one-line limit and a large one must give the same bytes with and without the
        // mark.
        for (std::size_t lines : {1, 500})
            EXPECT_EQ(readFirstLines(dir.file("marked.txt"), lines), readFirstLines(dir.file("plain.txt"), lines));
        EXPECT_EQ(readWholeFile(dir.file("marked.txt")), readWholeFile(dir.file("plain.txt")));
    }
    // Only at the start.
    dir.write("inside.txt", "a\n\xEF\xBB\xBF" "b\n");
    // A mark after the start is ordinary content and stays.
    EXPECT_EQ(readWholeFile(dir.file("inside.txt")), "a\n\xEF\xBB\xBF" "b\n");
}
