#pragma once

#include "core/textvalue.h"

#include <string>
#include <string_view>

// How text reaches the message window and the other text areas: read in
// the encoding of its label (corpus bytes labelled by the settings, the
// program's own text as UTF-8) and converted into UTF-8 by the one
// conversion, which shows a byte that does not convert as U+FFFD. The widget
// side lives in core/ui; this is the part that needs no window.
namespace messageText {

inline constexpr const char* kErr101 =
    "There was an error handling the text's encoding. Check the encoding of your file and the encoding preferences (ERR101).";
inline constexpr const char* kErr102 = "There was an error displaying the text (ERR102).";
inline constexpr const char* kErr104 = "There was an error displaying the text (ERR104).";

// The text relabelled with the encoding that the settings code names
// ("macroman", "utf8", anything else Windows ANSI). Only the label changes:
// a UTF-8 "é" read under "macroman" becomes two Mac OS Roman characters.
TextValue labelWithCode(const TextValue& text, std::string_view encodingCode);

// The UTF-8 form of the text for a control.
std::string displayForm(const TextValue& text);

// What one append adds: a CR, then the text, in UTF-8. The CR goes before
// every message, so a log begins with an empty line and its last line has
// no line end.
std::string appendForm(const TextValue& text);

// Reports about a failed display go to the message window, whose own display
// can fail in the same way. A report made while another report is being
// written is dropped, so such a chain ends after one report.
class ReportGuard {
public:
    ReportGuard();
    ~ReportGuard();
    ReportGuard(const ReportGuard&) = delete;
    ReportGuard& operator=(const ReportGuard&) = delete;

    // False when this guard sits inside another report: drop the report.
    bool mayReport() const { return m_outermost; }

private:
    bool m_outermost;
};

} // namespace messageText
