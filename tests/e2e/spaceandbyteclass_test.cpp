// Through the real program, what the regular-expression help says of
// "\s" and of a class with a byte escape beside letters, in each corpus
// encoding.
#include "e2e/usersearch.h"

#include "core/ui/resources.h"

#include <QFile>

namespace {

class SpaceAndByteClassEndToEnd : public e2e::OneFileSearchHarness {
protected:
    SpaceAndByteClassEndToEnd() : OneFileSearchHarness("space-byte-class") {}
};

using Words = std::vector<std::string>;

// The regular-expression help page as the program shows it, its lines
// joined, so that a sentence reads whole.
QString helpPage()
{
    QString why;
    QFile file(resources::helpPage("corpus/learningregularexpressions/index.html", &why));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << why.toStdString();
    return QString::fromUtf8(file.readAll()).replace('\n', ' ');
}

// "\s" is a blank, tab, line end, vertical tab or form feed, never the
// no-break space; "\S" is every other character.
TEST_F(SpaceAndByteClassEndToEnd, BackslashSTakesTheVerticalTabAndFormFeedButNeverTheNoBreakSpace)
{
    for (const char* encoding : {"utf8", "macroman", "ansi"}) {
        SCOPED_TRACE(encoding);
        load("x a\vb x a\fb x a\u00A0b x a b x\n", encoding);
        EXPECT_EQ(found("a\\sb"), (Words{"a\vb", "a\fb", "a b"}));
        EXPECT_EQ(found("a[\\s]b"), (Words{"a\vb", "a\fb", "a b"}));
        EXPECT_EQ(found("a\\Sb"), (Words{"a\u00A0b"}));
    }
    // Nor the other spaces of Unicode.
    load("x a\u3000b x a\u2028b x a\u0085b x a\u2003b x\n", "utf8");
    EXPECT_EQ(found("a\\sb"), Words{});
    EXPECT_EQ(found("a\\Sb"), (Words{"a\u3000b", "a\u2028b", "a\u0085b", "a\u2003b"}));

    // As the help says, in its table and below.
    const QString page = helpPage();
    EXPECT_TRUE(page.contains("a blank, tab, line end, vertical tab or form feed</td>"));
    EXPECT_TRUE(page.contains("<code>\\s</code> is a blank, tab, line end, vertical tab or form feed, never the "
                              "no-break space nor another space of Unicode"));
}

// A byte written as an escape beside letters in a class: in Mac OS Roman
// and Windows ANSI the byte is the letter the encoding makes of it; under
// UTF8 it is part of a letter and the search is refused.
TEST_F(SpaceAndByteClassEndToEnd, AByteEscapeBesideLettersInAClassIsTheEncodingsLetterOrIsRefusedUnderUtf8)
{
    // The message window's one line about a search that did not run.
    closeMessageBoxes();
    const auto refusal = [this](const char* search) {
        clearMessages();
        messageBoxTexts.clear();
        const QList<wnd_results*> before = resultsWindows();
        typeSearch(QString::fromUtf8(search));
        EXPECT_TRUE(pressSearchAndSettle());
        EXPECT_EQ(resultsWindows(), before) << "a search ran";
        const QStringList lines = messageLines();
        EXPECT_EQ(lines.size(), 1) << lines.join('|').toStdString();
        EXPECT_TRUE(messageBoxTexts.isEmpty()) << "the search reached perl: " << messageBoxTexts.join('|').toStdString();
        return lines.join('|');
    };
    const std::string text = "x \u00E9 x \u00E8 x \u00C8 x e x\n";
    for (const char* encoding : {"macroman", "ansi", "utf8"}) {
        SCOPED_TRACE(encoding);
        load(text, encoding);
        const std::string e(encoding);
        if (e == "macroman")
            EXPECT_EQ(found("[\\xE9\u00E8]"), (Words{"\u00E8", "\u00C8"})) << "0xE9 is \u00C8";
        else if (e == "ansi")
            EXPECT_EQ(found("[\\xE9\u00E8]"), (Words{"\u00E9", "\u00E8"})) << "0xE9 is \u00E9";
        else
            EXPECT_TRUE(refusal("[\\xE9\u00E8]").startsWith(QString::fromUtf8("The character class [\\xE9\u00E8]")));
    }

    // As the help says.
    const QString page = helpPage();
    EXPECT_TRUE(page.contains(QString::fromUtf8("In a UTF-8 corpus so is a class that holds a byte written as an escape "
                                                "beside letters (<code>[\\xE9\u00E8]</code>)")));
    EXPECT_TRUE(page.contains(QString::fromUtf8("<code>[\\xE9\u00E8]</code> takes <em>\u00C8</em> or <em>\u00E8</em> "
                                                "in Mac OS Roman, <em>\u00E9</em> or <em>\u00E8</em> in Windows ANSI")));
}

} // namespace
