#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// Writing a file the user named without ever losing what stood there.
//
// A target that exists must be a regular file the user may write, else the
// save is refused with the reason. A link is written through: its final
// target is what gets replaced, the link stays. The content goes to a new
// file beside the target and replaces the target only when it is complete
// and on disk, with the target's mode (a new name gets what the umask
// gives); any failure leaves the old file as it was and removes the new one.
namespace safeSave {

// The writer gets a stream for the new content; it returns false, with the
// reason in *error, when it fails (a failed write of its own included).
using Writer = std::function<bool(std::FILE* file, std::string* error)>;

bool save(const std::string& path, const Writer& write, std::string* error);
bool saveBytes(const std::string& path, std::string_view bytes, std::string* error);

// The file a save to path would replace: path itself, or the final target
// of the link at path. Empty, with the reason, when the links do not end.
std::string finalTarget(const std::string& path, std::string* error);

} // namespace safeSave
