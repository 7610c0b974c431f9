#pragma once

// Text with more distinct words than SQLite sorts in memory: a query that
// sorts the words of a few such files spills into temporary files.

#include <string>

namespace testSupport {

// 25,000 long words, no two alike, and none alike to a word of the text for
// another file number.
inline std::string manyDistinctLongWords(int file)
{
    std::string text;
    for (int w = 0; w < 25000; ++w) {
        std::string word = "concordancecountsword";
        for (int k = file * 25000 + w, d = 0; d < 5; ++d, k /= 26)
            word += static_cast<char>('a' + k % 26);
        text += word + " ";
    }
    return text;
}

} // namespace testSupport
