/*
 * Writes and reads whole files as raw bytes for the window tests, creating any missing parent
 * folders before a write.
 */
#include "support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace typetokenUiTest {

std::string writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so both iterators compare equal at
    // once and the result is an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace typetokenUiTest
