#pragma once

// The byte forms of UTF-8 in one place: which bytes lead a character of
// each length, which follow them, and the character they make; the
// patterns that read UTF-8 text byte by byte are written from the same
// table, so that what a pattern takes for one character is what the
// program reads as one.

#include "core/pattern/codepoints.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace utf8Forms {

inline constexpr unsigned char kContinuationFirst = 0x80;
inline constexpr unsigned char kContinuationLast = 0xBF;

// Lead bytes of one length, and the range of the byte after them, narrower
// after some leads: no overlong form, no surrogate, nothing beyond
// U+10FFFF. Every later byte is a continuation byte.
struct Leads {
    unsigned char first;
    unsigned char last;
    unsigned char secondFirst;
    unsigned char secondLast;
    std::size_t length;
};
inline constexpr Leads kLeads[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

// The leads of the row that holds lead, nullptr for a byte that leads none.
constexpr const Leads* leadsOf(unsigned char lead)
{
    for (const Leads& leads : kLeads) {
        if (lead >= leads.first && lead <= leads.last)
            return &leads;
    }
    return nullptr;
}

constexpr bool isContinuation(unsigned char byte)
{
    return byte >= kContinuationFirst && byte <= kContinuationLast;
}

// The first and last lead byte of a character of length bytes (2 to 4).
constexpr unsigned char firstLead(std::size_t length)
{
    for (const Leads& leads : kLeads) {
        if (leads.length == length)
            return leads.first;
    }
    return 0;
}

constexpr unsigned char lastLead(std::size_t length)
{
    unsigned char last = 0;
    for (const Leads& leads : kLeads) {
        if (leads.length == length)
            last = leads.last;
    }
    return last;
}

// The code point's bytes added to out.
inline void append(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    const std::size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    static constexpr unsigned char kMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kMarks[length] | (code >> (6 * (length - 1))));
    for (std::size_t i = length - 1; i > 0; --i)
        out += static_cast<char>(kContinuationFirst | ((code >> (6 * (i - 1))) & 0x3F));
}

// The whole character whose lead byte is at text[at]: its code point and
// length; nullopt where the bytes there begin none (ASCII included).
struct Character {
    char32_t code;
    std::size_t length;
};
inline std::optional<Character> characterAt(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return std::nullopt;
    const Leads* leads = leadsOf(static_cast<unsigned char>(text[at]));
    if (!leads || at + leads->length > text.size())
        return std::nullopt;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < leads->secondFirst || second > leads->secondLast)
        return std::nullopt;
    char32_t code = static_cast<unsigned char>(text[at]) & (0x7F >> leads->length);
    for (std::size_t i = 1; i < leads->length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(next))
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    return Character{code, leads->length};
}

// The written forms, for perl reading bytes.

// A class of the bytes from first to last: two bytes each written, more
// as a range.
inline std::string byteMembers(unsigned char first, unsigned char last)
{
    if (first == last)
        return codePoints::byteEscape(first);
    return codePoints::byteEscape(first) + (last - first > 1 ? "-" : "") + codePoints::byteEscape(last);
}

inline std::string byteClass(unsigned char first, unsigned char last)
{
    return "[" + byteMembers(first, last) + "]";
}

// count continuation bytes.
inline std::string continuations(std::size_t count)
{
    const std::string one = byteClass(kContinuationFirst, kContinuationLast);
    return count == 0 ? "" : count == 1 ? one : one + "{" + std::to_string(count) + "}";
}

// One whole character of UTF-8 text beyond ASCII, as alternatives of its
// byte forms: the leads whose next byte takes the same range make one.
inline const std::string& character()
{
    static const std::string written = [] {
        std::vector<bool> done(std::size(kLeads));
        std::string all;
        for (std::size_t i = 0; i < std::size(kLeads); ++i) {
            if (done[i])
                continue;
            const Leads& row = kLeads[i];
            std::string members;
            std::size_t rows = 0;
            for (std::size_t j = i; j < std::size(kLeads); ++j) {
                const Leads& other = kLeads[j];
                if (other.length == row.length && other.secondFirst == row.secondFirst
                    && other.secondLast == row.secondLast) {
                    members += byteMembers(other.first, other.last);
                    done[j] = true;
                    ++rows;
                }
            }
            const bool single = rows == 1 && row.first == row.last;
            all += std::string(all.empty() ? "" : "|") + (single ? members : "[" + members + "]");
            const bool fullSecond = row.secondFirst == kContinuationFirst && row.secondLast == kContinuationLast;
            all += fullSecond ? continuations(row.length - 1)
                              : byteClass(row.secondFirst, row.secondLast) + continuations(row.length - 2);
        }
        return all;
    }();
    return written;
}

// The lead bytes of a character of length bytes, as a class.
inline std::string leadsOfLength(std::size_t length)
{
    return byteClass(firstLead(length), lastLead(length));
}

// Any lead byte.
inline std::string anyLead()
{
    return byteClass(firstLead(2), lastLead(4));
}

// What stands before a byte that continues a character begun there: a lead
// byte right before it, one of three or four bytes one byte further back,
// or one of four bytes two further back, each with the continuation bytes
// between. A byte after none of these begins a character, or is none's.
inline const std::vector<std::string>& leadsBeforeContinuation()
{
    static const std::vector<std::string> written = {
        byteClass(firstLead(2), lastLead(4)),
        byteClass(firstLead(3), lastLead(4)) + continuations(1),
        byteClass(firstLead(4), lastLead(4)) + continuations(2),
    };
    return written;
}

} // namespace utf8Forms
