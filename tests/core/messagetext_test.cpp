// The display side of text: labelling by the settings code, the form a
// message takes in a text area, and the end of a chain of failed reports.

#include "core/messagetext.h"

#include <gtest/gtest.h>

TEST(MessageText, SettingsCodeRelabelsWithoutChangingBytes)
{
    const TextValue eAcute("\xC3\xA9", Encoding::Utf8);
    struct Row {
        const char* code;
        Encoding label;
        std::string shown; // UTF-8
    } rows[] = {
        {"macroman", Encoding::MacRoman, "\xE2\x88\x9A\xC2\xA9"}, // the two bytes read as Mac OS Roman
        {"utf8", Encoding::Utf8, "\xC3\xA9"},
        {"ansi", Encoding::WindowsAnsi, "\xC3\x83\xC2\xA9"},
        {"", Encoding::WindowsAnsi, "\xC3\x83\xC2\xA9"},
        {"MacRoman", Encoding::WindowsAnsi, "\xC3\x83\xC2\xA9"}, // codes compare as whole, exact texts
    };
    for (const auto& row : rows) {
        const TextValue labelled = messageText::labelWithCode(eAcute, row.code);
        EXPECT_EQ(labelled.bytes(), eAcute.bytes()) << row.code;
        EXPECT_EQ(labelled.label(), row.label) << row.code;
        EXPECT_EQ(messageText::displayForm(labelled), row.shown) << row.code;
    }
}

TEST(MessageText, AppendFormPutsOneCrInFront)
{
    EXPECT_EQ(messageText::appendForm(TextValue("", Encoding::MacRoman)), "\r");
    EXPECT_EQ(messageText::appendForm(TextValue("a\rb\n", Encoding::MacRoman)), "\ra\rb\n");
    EXPECT_EQ(messageText::appendForm(TextValue("caf\x8E", Encoding::MacRoman)), "\rcaf\xC3\xA9");
}

TEST(MessageText, BytesInvalidInTheirEncodingShowAsReplacementCharacters)
{
    EXPECT_EQ(messageText::displayForm(TextValue("a\xFF" "b", Encoding::Utf8)), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(messageText::appendForm(TextValue("\x81", Encoding::WindowsAnsi)), "\r\xEF\xBF\xBD");
}

TEST(MessageText, OnlyTheOutermostReportMayBeWritten)
{
    messageText::ReportGuard outer;
    EXPECT_TRUE(outer.mayReport());
    {
        messageText::ReportGuard inner;
        EXPECT_FALSE(inner.mayReport());
    }
    messageText::ReportGuard sibling;
    EXPECT_FALSE(sibling.mayReport()) << "still inside the outer report";
}

TEST(MessageText, AGuardIsReleasedWhenItsReportEnds)
{
    { messageText::ReportGuard first; }
    messageText::ReportGuard next;
    EXPECT_TRUE(next.mayReport());
}
