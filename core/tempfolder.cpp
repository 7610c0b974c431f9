#include "core/tempfolder.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::string systemRoot()
{
    const char* base = std::getenv("TMPDIR");
    std::string root = (base && *base) ? base : "/tmp";
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

// A real folder (no link) of this user that nobody else may enter.
bool isPrivateFolder(int fd)
{
    struct stat st {};
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()
        && (st.st_mode & 07777) == 0700;
}

// Removes the folder with everything in it. A run that is being stopped
// may still make a file there while it goes, so it is tried a few times.
void removeFolder(const std::string& path)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
            return;
        usleep(10 * 1000);
    }
}

// The folder of this launch and a descriptor on it, checked once: every
// file inside is made relative to that descriptor, so a folder swapped in
// under the same path later is never written to. Once removed, the
// descriptor stays on the removed folder, where nothing more can be made.
struct LaunchFolder {
    std::string path;
    int fd = -1;
    std::string error;
    pid_t creator = getpid();
    std::atomic<bool> removed{false};

    LaunchFolder()
    {
        path = tempFolder::privateFolderIn(systemRoot(), &error);
        if (path.empty())
            return;
        fd = tempFolder::openPrivateFolder(path).release();
        if (fd < 0) {
            error = "The temporary folder " + path + " is not a private folder of this user.";
            path.clear();
        }
        made().store(this);
    }
    // The descriptor stays open to the end of the process: a run thread
    // still going when the process exits may use it, and a closed number
    // could by then name another folder.
    ~LaunchFolder()
    {
        made().store(nullptr);
        removeOnce();
    }

    // remove_all removes links themselves, never what they point to. A
    // forked child that ends normally leaves its parent's folder alone.
    void removeOnce()
    {
        if (path.empty() || getpid() != creator || removed.exchange(true))
            return;
        removeFolder(path);
    }

    // The folder of this launch once it has been made; nullptr before and
    // after.
    static std::atomic<LaunchFolder*>& made()
    {
        static std::atomic<LaunchFolder*> folder{nullptr};
        return folder;
    }
};

LaunchFolder& launchFolder()
{
    static LaunchFolder folder;
    return folder;
}

} // namespace

namespace tempFolder {

std::string privateFolderIn(const std::string& rootFolder, std::string* error, const std::string& namePrefix)
{
    std::string root = rootFolder;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::string pattern = root + "/" + namePrefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        if (error)
            *error = "Cannot create a temporary folder in " + root + ": " + std::strerror(errno);
        return {};
    }
    if (error)
        error->clear();
    return pattern;
}

Fd openPrivateFolder(const std::string& path)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!isPrivateFolder(fd.get()))
        fd.reset();
    return fd;
}

UserFolder userFolder()
{
    UserFolder folder;
    folder.path = systemRoot() + "/tavelin-" + std::to_string(getuid());
    if (mkdir(folder.path.c_str(), 0700) != 0 && errno != EEXIST) {
        folder.state = UserFolder::State::cannotCreate;
        folder.errorNumber = errno;
        return folder;
    }
    folder.fd = openPrivateFolder(folder.path);
    if (folder.fd.get() >= 0)
        return folder;
    // Only its owner can remove an entry from the temporary directory: one
    // of another user is told apart, so that a caller may go elsewhere.
    struct stat st {};
    const bool theirs = lstat(folder.path.c_str(), &st) == 0 && st.st_uid != getuid();
    folder.state = theirs ? UserFolder::State::someoneElses : UserFolder::State::notPrivate;
    return folder;
}

std::string path(std::string* error)
{
    const LaunchFolder& folder = launchFolder();
    if (error)
        *error = folder.error;
    return folder.path;
}

std::string systemFolder()
{
    return systemRoot();
}

void remove()
{
    if (LaunchFolder* folder = LaunchFolder::made().load())
        folder->removeOnce();
}

std::string file(const std::string& name)
{
    return path() + "/" + name;
}

int createFile(const std::string& name, std::string* error)
{
    const LaunchFolder& folder = launchFolder();
    if (folder.fd < 0) {
        if (error)
            *error = folder.error.empty() ? "The temporary folder cannot be had." : folder.error;
        return -1;
    }
    if (unlinkat(folder.fd, name.c_str(), 0) != 0 && errno != ENOENT) {
        if (error)
            *error = "Cannot replace " + folder.path + "/" + name + ": " + std::strerror(errno);
        return -1;
    }
    const int fd = openat(folder.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && error)
        *error = "Cannot create " + folder.path + "/" + name + ": " + std::strerror(errno);
    return fd;
}

bool writeFile(const std::string& name, const std::string& bytes, std::string* error)
{
    const int fd = createFile(name, error);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (error)
                *error = "Cannot write " + file(name) + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        if (error)
            *error = "Cannot write " + file(name) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

namespace {

// The lock folder as checked, with a descriptor on the folder that passed
// the check: the lock is made relative to it, so a folder put under the
// same path after the check is never used.
struct LockFolder {
    std::string path; // empty when neither folder can be used
    Fd fd;
};

LockFolder checkedLockFolder(std::string* error)
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        Fd fd = openPrivateFolder(runtime);
        if (fd.get() >= 0)
            return {runtime, std::move(fd)};
    }
    // Every instance must find the lock at one place, so a folder that
    // cannot be used is refused rather than replaced by another.
    UserFolder folder = userFolder();
    if (folder.state == UserFolder::State::usable)
        return {folder.path, std::move(folder.fd)};
    if (error) {
        *error = folder.state == UserFolder::State::cannotCreate
            ? "Cannot create the lock folder " + folder.path + ": " + std::strerror(folder.errorNumber)
            : "The lock folder " + folder.path + " is not a private folder of this user.";
    }
    return {};
}

} // namespace

std::string lockFolder(std::string* error)
{
    return checkedLockFolder(error).path;
}

bool lockForThisInstance(std::string* error)
{
    const LockFolder folder = checkedLockFolder(error);
    if (folder.path.empty())
        return false;
    const std::string lockPath = folder.path + "/tavelin.lock";
    Fd lock(openat(folder.fd.get(), "tavelin.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    const int openError = errno;
    if (lock.get() < 0) {
        if (error)
            *error = "Cannot open " + lockPath + ": " + std::strerror(openError);
        return false;
    }
    struct stat st {};
    if (fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        if (error)
            *error = "The lock file " + lockPath + " is not a file of this user.";
        return false;
    }
    if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (error)
            *error = "Tavelin is already running for this user. Use the window that is open.";
        return false;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    lock.release();
    return true;
}

} // namespace tempFolder
