#pragma once

#include <chrono>
#include <cstddef>
#include <string>

class TypeTokenHost;

// The inputs of one type/token run, as the main window's commands set them.
struct TypeTokenInput {
    // Words per file, as typed; "-1" (or anything that is no positive
    // number) counts every word. Handed to the script unchanged.
    std::string words_to_process_s;
    // The word filter as the filtered command hands it over: "\w" already
    // rewritten and every backslash doubled. Empty: the plain count.
    std::string regex_filter_s;
};

struct TypeTokenOptions {
    std::string perl = "perl";
    std::chrono::milliseconds perFileTimeout{100000};
    // How many files perl counts at once, ahead of the loading; 0: one per
    // core. The rows are the same whatever it is.
    std::size_t filesAtOnce = 0;
};

// The whole run: one row per corpus file (or per file of a random sample)
// with its header values and type/token figures in a new in-memory
// database, shown in a new results window. Plain sequential code; every
// window, setting and message goes through the host.
void runTypeToken(const TypeTokenInput& input, TypeTokenHost& host, const TypeTokenOptions& options = {});

namespace typetoken {

// The filter as perl is to receive it. The command hands the filter over
// with its backslashes doubled so that it would survive a shell's double
// quotes; perl is started without a shell here, so each doubled backslash
// is made single again, as that shell would have done.
std::string filterForScript(const std::string& regex_filter_s);

// The message-window text for one corpus file that could not be counted.
std::string perFileError(const std::string& name, const std::string& folder, const std::string& why);

} // namespace typetoken
