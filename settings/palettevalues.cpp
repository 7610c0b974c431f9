/*
 * Converts between the settings record and the three palettes' value structs: each load copies one
 * palette's fields out of the record, each commit writes every one of them back. Only the encoding
 * changes form on the way, a code string in the record and a popup row in the struct. The count
 * texts pass through as text; applyNumberRule is the separate check the palettes run on a count
 * field before they commit.
 */
#include "settings/palettevalues.h"

std::string applyNumberRule(std::string_view text)
{
    // "-1" itself holds a non-digit, so it comes back as it is and a change
    // handler that sets the text again ends there.
    for (char c : text) {
        // The test is per byte in the ASCII range, so "+5", " 7", "3.0" and any non-ASCII byte all
        // give "-1", while "007" stays "007".
        if (c < '0' || c > '9')
            return "-1";
    }
    // Reached only when every byte is a digit, including the empty text, which has none to reject.
    return std::string(text);
}

int encodingRowForCode(std::string_view code)
{
    // The match is exact and case-sensitive: "UTF8" or "MacRoman" in the record load as row 2.
    if (code == "macroman")
        return 0;
    if (code == "utf8")
        return 1;
    return 2;
}

std::string encodingCodeForRow(int row)
{
    // Row 2, and also -1 as a popup with no current row reports it, commit as "ansi", so a code
    // that loaded as row 2 is written back as "ansi".
    if (row == 0)
        return "macroman";
    if (row == 1)
        return "utf8";
    return "ansi";
}

SearchPaletteValues loadSearchPalette(const class_wnd_main_prefs& prefs)
{
    SearchPaletteValues v;
    // Every load and commit maps the same members both ways, so a commit of an unchanged load
    // leaves the record as it was, apart from the encoding code.
    v.cb_promptfordbfile = prefs.bool_cb_promptfordbfile;
    v.cb_searchRegexPosttext = prefs.bool_cb_searchRegexPosttext;
    v.cb_searchRegexPretext = prefs.bool_cb_searchRegexPretext;
    v.cb_useregex = prefs.bool_cb_useregex;
    v.ef_contextlength = prefs.str_ef_contextlength;
    v.ef_searchRegexPosttext = prefs.str_ef_searchRegexPosttext;
    v.ef_searchRegexPretext = prefs.str_ef_searchRegexPretext;
    v.pm_encoding = encodingRowForCode(prefs.str_pm_encoding);
    return v;
}

void commitSearchPalette(const SearchPaletteValues& v, class_wnd_main_prefs& prefs)
{
    // All fields of the group are overwritten, so a struct read from a palette showing stale
    // values replaces the record's whole group with them.
    prefs.bool_cb_promptfordbfile = v.cb_promptfordbfile;
    prefs.bool_cb_searchRegexPosttext = v.cb_searchRegexPosttext;
    prefs.bool_cb_searchRegexPretext = v.cb_searchRegexPretext;
    prefs.bool_cb_useregex = v.cb_useregex;
    prefs.str_ef_contextlength = v.ef_contextlength;
    prefs.str_ef_searchRegexPosttext = v.ef_searchRegexPosttext;
    prefs.str_ef_searchRegexPretext = v.ef_searchRegexPretext;
    prefs.str_pm_encoding = encodingCodeForRow(v.pm_encoding);
}

SamplingPaletteValues loadSamplingPalette(const class_wnd_main_prefs& prefs)
{
    SamplingPaletteValues v;
    v.cb_randomsample = prefs.bool_cb_randomsample;
    v.cb_kwiksnotags = prefs.bool_cb_kwiksnotags;
    v.ef_randomsample = prefs.str_ef_randomsample;
    v.ef_randomitemsperfile = prefs.str_ef_randomitemsperfile;
    return v;
}

void commitSamplingPalette(const SamplingPaletteValues& v, class_wnd_main_prefs& prefs)
{
    // The count texts are stored as given; any "-1" or other ruled text was produced before this
    // call.
    prefs.bool_cb_randomsample = v.cb_randomsample;
    prefs.bool_cb_kwiksnotags = v.cb_kwiksnotags;
    prefs.str_ef_randomsample = v.ef_randomsample;
    prefs.str_ef_randomitemsperfile = v.ef_randomitemsperfile;
}

TaggedDataPaletteValues loadTaggedDataPalette(const class_wnd_main_prefs& prefs)
{
    TaggedDataPaletteValues v;
    v.cb_autoparse = prefs.bool_cb_autoparse;
    v.ef_tagfield_separator = prefs.str_ef_tagfield_separator;
    v.ef_w = prefs.str_ef_w;
    v.ef_header_line_prefix = prefs.str_ef_header_line_prefix;
    return v;
}

void commitTaggedDataPalette(const TaggedDataPaletteValues& v, class_wnd_main_prefs& prefs)
{
    prefs.bool_cb_autoparse = v.cb_autoparse;
    prefs.str_ef_tagfield_separator = v.ef_tagfield_separator;
    prefs.str_ef_w = v.ef_w;
    prefs.str_ef_header_line_prefix = v.ef_header_line_prefix;
}
