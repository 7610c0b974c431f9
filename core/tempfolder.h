#pragma once

#include "core/fd.h"

#include <string>

namespace tempFolder {

// The program's temporary folder: made fresh by mkdtemp inside $TMPDIR (or
// /tmp) on first use in this process, mode 0700, and removed with
// everything in it when the program ends. Nothing that stood there before
// this launch is ever used. Its path with no trailing "/"; empty, with the
// reason in *error, when it cannot be had.
std::string path(std::string* error = nullptr);

// The folder the program's temporary folder is made in: $TMPDIR, else
// /tmp, with no trailing "/". What must outlast the program goes here.
std::string systemFolder();

// Removes the program's temporary folder with everything in it now, when
// this process made one, instead of at its end; nothing more can be made in
// it afterwards. Safe to call more than once, and from any thread once the
// folder's users have stopped.
void remove();

// A new private folder inside root, named namePrefix and six random
// characters (made by mkdtemp, so with mode 0700), uncached and not
// removed at exit.
std::string privateFolderIn(const std::string& root, std::string* error = nullptr,
                            const std::string& namePrefix = "tavelin-");

// The folder opened, when it is a real folder (no link) of this user that
// nobody else may enter (mode 0700); an empty holder otherwise.
Fd openPrivateFolder(const std::string& path);

// "<$TMPDIR or /tmp>/tavelin-<uid>", the user's own folder beside the
// program's temporary folders, for what outlasts the program (the help
// pages) or must be found by every instance (the lock): made with mode 0700
// when missing, and used only while it is a real folder of this user with
// mode 0700. What is found there otherwise is never used, nor repaired.
struct UserFolder {
    enum class State {
        usable,
        cannotCreate, // missing and cannot be made (errorNumber says why)
        notPrivate,   // an entry of this user that is no private folder
        someoneElses, // an entry of another user, which this one cannot remove
    };
    std::string path;
    State state = State::usable;
    int errorNumber = 0;
    Fd fd; // open on the folder checked, when usable
};
UserFolder userFolder();

// A file of that folder (its path only; nothing is created).
std::string file(const std::string& name);

// Creates the file anew in the temporary folder for writing: a file or link
// of that name is removed first, and the new one is made relative to the
// folder's checked descriptor with O_CREAT|O_EXCL|O_NOFOLLOW, so nothing
// found there is written through. The descriptor (close it), or -1 with the
// reason in *error.
int createFile(const std::string& name, std::string* error);

// Writes the bytes as the whole new content of a file of the temporary
// folder (created as createFile does); false with the reason.
bool writeFile(const std::string& name, const std::string& bytes, std::string* error);

// The folder that holds the single-instance lock: $XDG_RUNTIME_DIR when it
// is a private folder of this user, else "<$TMPDIR or /tmp>/tavelin-<uid>",
// made with mode 0700 when missing and refused unless it is a real folder
// of this user with mode 0700 (it is never repaired). Empty, with the
// reason, when neither can be used.
std::string lockFolder(std::string* error = nullptr);

// Holds the single-instance lock for this process: false, with the reason,
// when another running instance holds it already. Kept until the program ends.
bool lockForThisInstance(std::string* error);

} // namespace tempFolder
