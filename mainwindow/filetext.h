#pragma once

#include "core/textvalue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fileText {

// The first `lines` lines of a file as bytes, each as the file ends it (LF,
// CR LF or CR alone), the last one possibly without an end: what the
// preview shows. nullopt, with the reason, when the file cannot be read.
// Neither this nor readWholeFile gives a byte-order mark at the file's
// start, which is no text.
std::optional<std::string> readFirstLines(const std::string& path, std::size_t lines, std::string* error = nullptr);

// The whole file, every line ended by LF, a last line without an end
// included: what the file view shows.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr);

// Corpus bytes read in the encoding of the settings, as UTF-8 for display.
// It never fails: a byte the encoding does not define (five of
// Windows-1252's) or a broken UTF-8 sequence shows as U+FFFD, so a file is
// always shown whole. CR and CR LF line ends become LF, which the text
// widgets take as line ends.
std::string displayText(std::string_view bytes, Encoding encoding);

} // namespace fileText
