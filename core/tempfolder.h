#pragma once

#include <string>

namespace tempFolder {

// The program's temporary folder: a folder of the user's own (mode 0700,
// owner checked) inside $TMPDIR or /tmp, made on first use. Its path with
// no trailing "/". Empty, with the reason in *error, when it cannot be had.
std::string path(std::string* error = nullptr);

// The same check for a given root folder, uncached: the folder
// "<root>/tavelin-<uid>", made with mode 0700 when missing; an existing one
// must be a real folder (no link) owned by this user and is made private.
std::string privateFolderIn(const std::string& root, std::string* error = nullptr);

// A file of that folder.
std::string file(const std::string& name);

// Holds the folder for this process: false, with the reason, when another
// running instance holds it already. Keep the lock until the program ends.
bool lockForThisInstance(std::string* error);

} // namespace tempFolder
