#include "core/celltext.h"

namespace cellText {

std::string shown(std::string_view utf8, std::size_t characters)
{
    // Only a text of more bytes than characters allowed can hold too many.
    if (utf8.size() <= characters)
        return std::string(utf8);
    std::size_t counted = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
        if (continuation)
            continue;
        if (counted == characters)
            return std::string(utf8.substr(0, i)) + "\u2026";
        ++counted;
    }
    return std::string(utf8);
}

} // namespace cellText
