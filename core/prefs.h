#pragma once

#include <string>
#include <string_view>

// The settings record: every user setting, in memory only. Numbers are kept
// as the user typed them; each reader converts.
struct class_wnd_main_prefs {
    bool bool_cb_promptfordbfile = false;
    bool bool_cb_useregex = false;
    bool bool_cb_searchRegexPretext = false;
    bool bool_cb_searchRegexPosttext = false;
    std::string str_ef_contextlength;
    std::string str_ef_searchRegexPretext;
    std::string str_ef_searchRegexPosttext;
    bool bool_cb_randomsample = false;
    bool bool_cb_kwiksnotags = false;
    std::string str_ef_randomsample;
    std::string str_ef_randomitemsperfile;
    bool bool_cb_autoparse = false;
    std::string str_ef_tagfield_separator;
    std::string str_ef_w;
    std::string str_ef_header_line_prefix;
    std::string str_pm_encoding;

    bool operator==(const class_wnd_main_prefs&) const = default;
};

// The defaults the main window gives a new record at opening; auto parsing
// keeps the false of a new record.
void assignDefaults(class_wnd_main_prefs& prefs);
class_wnd_main_prefs defaultPrefs();

// How every reader turns a numeric setting or a number printed by a script
// into a number: the leading numeric part after any white space (sign,
// decimals, exponent), 0 when the text does not begin with a number.
double leadingNumber(std::string_view text);
