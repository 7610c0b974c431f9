/*
 * Tests of the settings palettes' value helpers. applyNumberRule keeps what was typed only when it
 * is digits 0 to 9, empty, or -1 written as such, and stores -1 for anything else. The encoding
 * popup maps rows 0 and 1 to macroman and utf8, and every other row or code to ansi. For the
 * search, sampling and tagged data palettes, loading from a prefs record and committing into a
 * default record must write each of that palette's fields and leave every other field at its
 * default. Each palette's designed control values are also checked against what a load from the
 * default record brings.
 */
#include "settings/palettevalues.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberRule, DigitsStayAnythingElseBecomesMinusOne)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"10", "10"},      {"007", "007"}, {"", ""},       {"0", "0"},     {"-1", "-1"}, {"-", "-1"},
        {"1", "1"},        {"-12", "-1"},  {"12-", "-1"},  {"1-1", "-1"},  {"a", "-1"},  {"1 0", "-1"},
        {" 10", "-1"},     {"1.5", "-1"},  {"+3", "-1"},   {"10x", "-1"},  {"-1-1", "-1"},
        {"\xc2\xb2", "-1"}, // a superscript two is not one of the digits 0 to 9
    };
    for (const auto& c : cases)
        EXPECT_EQ(applyNumberRule(c.typed), c.stored) << "typed '" << c.typed << "'";
}

TEST(EncodingPopup, RowsAndCodesMapBothWays)
{
    EXPECT_EQ(encodingCodeForRow(0), "macroman");
    EXPECT_EQ(encodingCodeForRow(1), "utf8");
    EXPECT_EQ(encodingCodeForRow(2), "ansi");
    EXPECT_EQ(encodingCodeForRow(-1), "ansi"); // no row chosen
    EXPECT_EQ(encodingCodeForRow(7), "ansi");

    EXPECT_EQ(encodingRowForCode("macroman"), 0);
    EXPECT_EQ(encodingRowForCode("utf8"), 1);
    // Only the lowercase codes macroman and utf8 have rows of their own; every other code, in any
    // spelling, falls to row 2.
    for (const char* other : {"ansi", "", "UTF8", "MacRoman", "latin1", "utf-8"})
        EXPECT_EQ(encodingRowForCode(other), 2) << other;
}

// A record with every field away from its default, so a field that a load
// or commit forgets, or swaps with its neighbour, shows.
class_wnd_main_prefs unusualRecord()
{
    // Quotes, shell text and an open bracket show whether a string field is carried through
    // unchanged.
    class_wnd_main_prefs p;
    p.bool_cb_promptfordbfile = true;
    p.bool_cb_useregex = false;
    p.bool_cb_searchRegexPretext = true;
    p.bool_cb_searchRegexPosttext = false;
    p.str_ef_contextlength = "007";
    p.str_ef_searchRegexPretext = "pre' OR 1=1; --";
    p.str_ef_searchRegexPosttext = "\"post\" $(rm -rf x) [a-";
    p.bool_cb_randomsample = true;
    p.bool_cb_kwiksnotags = false;
    p.str_ef_randomsample = "";
    p.str_ef_randomitemsperfile = "-1";
    p.bool_cb_autoparse = true;
    p.str_ef_tagfield_separator = " / ";
    p.str_ef_w = "\\w'\"";
    p.str_ef_header_line_prefix = "##";
    p.str_pm_encoding = "utf8";
    return p;
}

TEST(SearchPalette, LoadThenCommitGivesTheRecordBack)
{
    const class_wnd_main_prefs source = unusualRecord();
    const SearchPaletteValues v = loadSearchPalette(source);
    EXPECT_TRUE(v.cb_promptfordbfile);
    EXPECT_FALSE(v.cb_useregex);
    EXPECT_TRUE(v.cb_searchRegexPretext);
    EXPECT_FALSE(v.cb_searchRegexPosttext);
    EXPECT_EQ(v.ef_contextlength, "007");
    EXPECT_EQ(v.ef_searchRegexPretext, "pre' OR 1=1; --");
    EXPECT_EQ(v.ef_searchRegexPosttext, "\"post\" $(rm -rf x) [a-");
    // utf8 loads as row 1 of the encoding popup.
    EXPECT_EQ(v.pm_encoding, 1);

    class_wnd_main_prefs target = defaultPrefs();
    commitSearchPalette(v, target);
    // Every search field written, the other palettes' fields left alone.
    class_wnd_main_prefs expected = defaultPrefs();
    expected.bool_cb_promptfordbfile = true;
    expected.bool_cb_useregex = false;
    expected.bool_cb_searchRegexPretext = true;
    expected.bool_cb_searchRegexPosttext = false;
    expected.str_ef_contextlength = "007";
    expected.str_ef_searchRegexPretext = "pre' OR 1=1; --";
    expected.str_ef_searchRegexPosttext = "\"post\" $(rm -rf x) [a-";
    expected.str_pm_encoding = "utf8";
    EXPECT_EQ(target, expected);
}

TEST(SearchPalette, UnknownEncodingCodeCommitsBackAsAnsi)
{
    class_wnd_main_prefs p = defaultPrefs();
    p.str_pm_encoding = "latin1";
    // latin1 loads as row 2, and row 2 commits as ansi.
    commitSearchPalette(loadSearchPalette(p), p);
    EXPECT_EQ(p.str_pm_encoding, "ansi");
}

TEST(SamplingPalette, LoadThenCommitGivesTheRecordBackAndTouchesNothingElse)
{
    const class_wnd_main_prefs source = unusualRecord();
    const SamplingPaletteValues v = loadSamplingPalette(source);
    EXPECT_TRUE(v.cb_randomsample);
    EXPECT_FALSE(v.cb_kwiksnotags);
    EXPECT_EQ(v.ef_randomsample, "");
    EXPECT_EQ(v.ef_randomitemsperfile, "-1");

    class_wnd_main_prefs target = defaultPrefs();
    commitSamplingPalette(v, target);
    class_wnd_main_prefs expected = defaultPrefs();
    expected.bool_cb_randomsample = true;
    expected.bool_cb_kwiksnotags = false;
    expected.str_ef_randomsample = "";
    expected.str_ef_randomitemsperfile = "-1";
    EXPECT_EQ(target, expected);
}

TEST(TaggedDataPalette, LoadThenCommitGivesTheRecordBackAndTouchesNothingElse)
{
    const class_wnd_main_prefs source = unusualRecord();
    const TaggedDataPaletteValues v = loadTaggedDataPalette(source);
    EXPECT_TRUE(v.cb_autoparse);
    EXPECT_EQ(v.ef_tagfield_separator, " / ");
    EXPECT_EQ(v.ef_w, "\\w'\"");
    EXPECT_EQ(v.ef_header_line_prefix, "##");

    class_wnd_main_prefs target = defaultPrefs();
    commitTaggedDataPalette(v, target);
    class_wnd_main_prefs expected = defaultPrefs();
    expected.bool_cb_autoparse = true;
    expected.str_ef_tagfield_separator = " / ";
    expected.str_ef_w = "\\w'\"";
    expected.str_ef_header_line_prefix = "##";
    EXPECT_EQ(target, expected);
}

TEST(TaggedDataPalette, DesignedWordClassDiffersFromTheDefaultTheLoadBrings)
{
    // The control's designed value and the value a load from the default record brings differ, so
    // only the search and sampling palettes are compared whole below.
    EXPECT_EQ(TaggedDataPaletteValues{}.ef_w, "[^ ]");
    EXPECT_EQ(loadTaggedDataPalette(defaultPrefs()).ef_w, "[^ ]+");
}

TEST(PaletteValues, DesignedControlsMatchTheDefaultRecord)
{
    const class_wnd_main_prefs defaults = defaultPrefs();
    // A palette whose controls are left as designed commits the same values as the default record
    // holds.
    EXPECT_EQ(SearchPaletteValues{}, loadSearchPalette(defaults));
    EXPECT_EQ(SamplingPaletteValues{}, loadSamplingPalette(defaults));
}

} // namespace
