// A Mac OS Roman corpus through the real program is read by the encoding's
// published table, as perl's Encode and the Mac itself read it: byte 0xC6
// is the increment sign (a mathematical symbol, not the Greek capital
// delta glibc's MACINTOSH table makes of it) and 0xF0 the Apple logo. The
// files are written byte for byte here, not through that table.
#include "e2e/usersearch.h"

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

class MacRomanTableEndToEnd : public e2e::OneFileSearchHarness {
protected:
    MacRomanTableEndToEnd() : OneFileSearchHarness("macroman-table") {}

    // The corpus holds one file of these Mac OS Roman bytes.
    void loadBytes(const std::string& bytes)
    {
        load("", "macroman");
        m_corpus.write("a.txt", bytes);
    }

    Words foundWithPosttextFilter(const char* search, const char* filter)
    {
        changeSettings([filter](class_wnd_main_prefs& p) {
            p.bool_cb_searchRegexPosttext = true;
            p.str_ef_searchRegexPosttext = filter;
        });
        return found(search);
    }
};

const std::string kIncrement = "\u2206";
const std::string kNotEqual = "\u2260";
const std::string kPi = "\u03C0";
const std::string kAppleLogo = "\uF8FF";

TEST_F(MacRomanTableEndToEnd, TheIncrementSignIsASymbolAndNoLetter)
{
    // "∆ ≠ a π ": 0xC6, 0xAD, 0xB9, 0xF0 in Mac OS Roman.
    loadBytes("\xC6 \xAD a \xB9 \xF0\n");
    EXPECT_EQ(found("\u2206"), Words{kIncrement});
    EXPECT_EQ(found("\\x{2206}|\\N{U+F8FF}"), (Words{kIncrement, kAppleLogo}));
    EXPECT_EQ(found("[\u2200-\u22FF]+"), (Words{kIncrement, kNotEqual}));
    EXPECT_EQ(found("\\p{Sm}+"), (Words{kIncrement, kNotEqual}));
    EXPECT_EQ(found("\\p{L}"), (Words{"a", kPi}));
    EXPECT_EQ(found("\\p{Greek}"), Words{kPi});
    // Neither the Greek delta nor its capital is in the encoding.
    EXPECT_EQ(found("(?i)\u03B4|a"), Words{"a"});
    EXPECT_EQ(found("\u0394|a"), Words{"a"});
    EXPECT_EQ(found("[\u0394\u03B4]|a"), Words{"a"});
    EXPECT_EQ(found("\\p{Co}"), Words{kAppleLogo});
    // The row as the results database holds it, context and all.
    const RecordSet rows = queryResults("select pretext, match, posttext from table1 order by _rowid");
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows.at(0).at(1), " " + kAppleLogo + " ");
}

TEST_F(MacRomanTableEndToEnd, TheFiltersAndTheirWordBoundaryReadTheSameTable)
{
    const std::string filler = " aaaaaaaaaaaa ";
    loadBytes("\xC6x y" + filler + "dijo \xC6" + filler + "dijo \xB9" + filler + "dijo \xC4" + filler + "\n");
    EXPECT_EQ(foundWithPosttextFilter("dijo", "\\p{Sm}"), Words{"dijo"});
    EXPECT_EQ(foundWithPosttextFilter("dijo", "\\p{Greek}"), Words{"dijo"});
    EXPECT_EQ(foundWithPosttextFilter("dijo", "\u2206"), Words{"dijo"});
    // With a filter on, a match is a whole word: the increment sign before
    // "x" is no letter, so "x" starts a word there.
    EXPECT_EQ(foundWithPosttextFilter("x", "y"), Words{"x"});
}

} // namespace
