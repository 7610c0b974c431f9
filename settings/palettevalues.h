#pragma once

#include "core/prefs.h"

#include <string>
#include <string_view>

// What each settings palette shows, and how it moves between the palette
// and the settings record. The palettes keep no copy of a setting: they load
// these from the record and commit them back, all fields at once.

// The count fields accept digits only; anything else (a sign, a blank, a
// point, a letter) turns the whole text into "-1", which the readers take as
// "all". The empty text stays empty.
std::string applyNumberRule(std::string_view text);

// The encoding popup: rows "MacRoman", "UTF8", "Windows ANSI". Any code but
// "macroman" and "utf8" means Windows ANSI, so it loads as row 2; any row but
// 0 and 1 commits as "ansi".
int encodingRowForCode(std::string_view code);
std::string encodingCodeForRow(int row);

// The controls' values, each member named after the control it stands for;
// the defaults are the controls' designed contents.
struct SearchPaletteValues {
    bool cb_promptfordbfile = false;
    bool cb_useregex = true;
    bool cb_searchRegexPretext = false;
    bool cb_searchRegexPosttext = false;
    std::string ef_contextlength = "10";
    std::string ef_searchRegexPretext;
    std::string ef_searchRegexPosttext;
    int pm_encoding = 0; // the chosen row

    bool operator==(const SearchPaletteValues&) const = default;
};

struct SamplingPaletteValues {
    bool cb_randomsample = false;
    bool cb_kwiksnotags = false;
    std::string ef_randomsample = "10";
    std::string ef_randomitemsperfile = "2";

    bool operator==(const SamplingPaletteValues&) const = default;
};

struct TaggedDataPaletteValues {
    bool cb_autoparse = false;
    std::string ef_tagfield_separator = "\\^";
    std::string ef_w = "[^ ]"; // the designed text; the first load replaces it
    std::string ef_header_line_prefix = ">>";

    bool operator==(const TaggedDataPaletteValues&) const = default;
};

SearchPaletteValues loadSearchPalette(const class_wnd_main_prefs& prefs);
void commitSearchPalette(const SearchPaletteValues& values, class_wnd_main_prefs& prefs);

SamplingPaletteValues loadSamplingPalette(const class_wnd_main_prefs& prefs);
void commitSamplingPalette(const SamplingPaletteValues& values, class_wnd_main_prefs& prefs);

TaggedDataPaletteValues loadTaggedDataPalette(const class_wnd_main_prefs& prefs);
void commitTaggedDataPalette(const TaggedDataPaletteValues& values, class_wnd_main_prefs& prefs);

// Where the main window puts each palette, relative to its own top-left
// corner, when it opens.
struct PaletteOffset {
    int left = 0;
    int top = 0;
};
inline constexpr PaletteOffset kSearchPaletteOffset{10, 0};
inline constexpr PaletteOffset kSamplingPaletteOffset{20, 20};
inline constexpr PaletteOffset kTaggedDataPaletteOffset{30, 30};
inline constexpr PaletteOffset kSnippetsPaletteOffset{40, 40};
