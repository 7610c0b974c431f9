#pragma once

// PCRE2 as a second reader of a pattern: compiled over bytes, as the
// scripts' perl reads the corpus, or over UTF-8 characters, as the user
// means it, so that a rewrite for the scripts can be checked against the
// meaning it must keep.

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif

#include <pcre2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pcreMatch {

using CodePtr = std::unique_ptr<pcre2_code, void (*)(pcre2_code*)>;

// Compiled over bytes or over characters; nullptr with the engine's words
// when it does not compile.
inline CodePtr compile(const std::string& pattern, bool characters, std::string* error)
{
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                         characters ? PCRE2_UTF : 0, &code, &offset, nullptr);
    if (!compiled && error) {
        PCRE2_UCHAR words[256];
        pcre2_get_error_message(code, words, sizeof words);
        *error = reinterpret_cast<const char*>(words) + std::string(" at ") + std::to_string(offset);
    }
    return CodePtr(compiled, pcre2_code_free);
}

// Every match, left to right, as byte spans. Under characters a match can
// only start where a character starts; under bytes the pattern must see to
// that itself.
inline std::vector<std::pair<std::size_t, std::size_t>> allMatches(const pcre2_code* code, const std::string& text)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
        pcre2_match_data_create_from_pattern(code, nullptr), pcre2_match_data_free);
    std::size_t from = 0;
    while (from <= text.size()) {
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, data.get(),
                                   nullptr);
        if (rc < 0)
            break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        spans.emplace_back(ovector[0], ovector[1]);
        from = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    return spans;
}

} // namespace pcreMatch
