/*
 * Fills a settings record with the main window's defaults, and reads the number at the start of a
 * setting's text. defaultPrefs builds a new record and hands it to assignDefaults. leadingNumber
 * scans, in order, white space, a sign, digits, a fraction, and an exponent that has digits. It
 * then passes only that span to strtod.
 */
#include "core/prefs.h"

#include <cctype>
#include <cstdlib>

// Sets every field except the auto-parse flag, which keeps the record's false; numeric settings
// stay as text.
void assignDefaults(class_wnd_main_prefs& prefs)
{
    prefs.bool_cb_promptfordbfile = false;
    prefs.bool_cb_useregex = true;
    prefs.bool_cb_searchRegexPretext = false;
    prefs.bool_cb_searchRegexPosttext = false;
    prefs.str_ef_contextlength = "10";
    prefs.str_ef_searchRegexPretext.clear();
    prefs.str_ef_searchRegexPosttext.clear();
    prefs.bool_cb_randomsample = false;
    prefs.bool_cb_kwiksnotags = false;
    prefs.str_ef_randomsample = "10";
    prefs.str_ef_randomitemsperfile = "2";
    prefs.str_ef_tagfield_separator = "\\^";
    prefs.str_ef_w = "[^ ]+";
    prefs.str_ef_header_line_prefix = ">>";
    prefs.str_pm_encoding = "macroman";
}

class_wnd_main_prefs defaultPrefs()
{
    class_wnd_main_prefs prefs;
    assignDefaults(prefs);
    return prefs;
}

double leadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t digitsStart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    std::size_t mantissaDigits = i - digitsStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        mantissaDigits += i - fractionStart;
    }
    // No digit before or after the point (as in "-.", "abc" or "") gives 0.
    if (mantissaDigits == 0)
        return 0;
    // The exponent is taken only when digits follow it: "3e" and "3e+" give 3, and "2.5e3x" gives
    // 2500.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            i = j;
        }
    }
    // Copied into a std::string because a string_view need not end in a null for strtod.
    return std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
}
