#pragma once

#include "core/textvalue.h"

#include <string>
#include <string_view>

namespace testSupport {

// The text decoded in two pieces cut at `cut`, as a file is read block by
// block: the cut may fall inside a character.
inline std::string decodedInTwoPieces(std::string_view bytes, std::size_t cut, Encoding from)
{
    Utf8Decoder decoder(from);
    std::string out;
    decoder.append(bytes.substr(0, cut), out);
    decoder.append(bytes.substr(cut), out);
    decoder.finish(out);
    return out;
}

} // namespace testSupport
