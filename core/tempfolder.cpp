#include "core/tempfolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string makePrivateFolder(std::string* error)
{
    const char* base = std::getenv("TMPDIR");
    return tempFolder::privateFolderIn((base && *base) ? base : "/tmp", error);
}

} // namespace

namespace tempFolder {

std::string privateFolderIn(const std::string& rootFolder, std::string* error)
{
    std::string root = rootFolder;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const std::string folder = root + "/tavelin-" + std::to_string(getuid());

    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = "Cannot create the temporary folder " + folder + ": " + std::strerror(errno);
        return {};
    }
    // The folder must be a real folder of ours that nobody else can write,
    // since scripts are written into it and run from it. Checked and fixed
    // through one descriptor, so a link swapped in meanwhile cannot redirect it.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool ours = fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
    if (!ours) {
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = "The temporary folder " + folder + " is not a folder of this user.";
        return {};
    }
    const bool madePrivate = (st.st_mode & 07777) == 0700 || fchmod(fd, 0700) == 0;
    ::close(fd);
    if (!madePrivate) {
        if (error)
            *error = "Cannot make the temporary folder " + folder + " private.";
        return {};
    }
    return folder;
}

std::string path(std::string* error)
{
    static std::string cached;
    if (cached.empty())
        cached = makePrivateFolder(error);
    else if (error)
        error->clear();
    return cached;
}

std::string file(const std::string& name)
{
    return path() + "/" + name;
}

bool lockForThisInstance(std::string* error)
{
    const std::string folder = path(error);
    if (folder.empty())
        return false;
    const std::string lockPath = folder + "/instance.lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = "Cannot open " + lockPath + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        if (error)
            *error = "Tavelin is already running for this user. Use the window that is open.";
        return false;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    return true;
}

} // namespace tempFolder
