#include "core/safesave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// May this user replace the content of the file? root passes every access
// check, so for root a file without any write bit counts as read-only too:
// the user made it so on purpose.
bool writable(const std::string& path, const struct stat& st)
{
    if (geteuid() == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// A file of a name nobody else uses, beside target, created by this call
// (never one that was there before, nor a link); its path in *path. -1 with
// errno when none can be made.
int createBeside(const std::string& target, mode_t mode, std::string* path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string stem = folderOf(target) + "/." + nameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        std::string candidate = stem;
        for (const unsigned char byte : random)
            candidate += letters[byte % (sizeof letters - 1)];
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            *path = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

namespace safeSave {

std::string finalTarget(const std::string& path, std::string* error)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(current.c_str(), link.data(), link.size());
        if (n < 0) {
            setError(error, current + ": " + std::strerror(errno));
            return {};
        }
        link.resize(static_cast<std::size_t>(n));
        current = (!link.empty() && link.front() == '/') ? link : folderOf(current) + "/" + link;
    }
    setError(error, path + ": " + std::strerror(ELOOP));
    return {};
}

bool save(const std::string& path, const Writer& write, std::string* error)
{
    if (path.empty()) {
        setError(error, "no file name");
        return false;
    }
    const std::string target = finalTarget(path, error);
    if (target.empty())
        return false;

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        setError(error, target + ": " + std::strerror(errno));
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        setError(error, target + " is not a regular file");
        return false;
    }
    if (exists && !writable(target, old)) {
        setError(error, target + " is read-only");
        return false;
    }

    // A new name gets what the user's umask (or the folder's default ACL)
    // gives, applied by the kernel as it creates the file: reading the umask
    // means setting it, process-wide, under other threads' feet. A file that
    // replaces one keeps that one's mode, set below; until then only its
    // owner may read it, as the old content may have been private.
    std::string partial;
    const int fd = createBeside(target, exists ? 0600 : 0666, &partial);
    if (fd < 0) {
        setError(error, "Cannot create a file beside " + target + ": " + std::strerror(errno));
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        setError(error, std::strerror(errno));
        ::close(fd);
        unlink(partial.c_str());
        return false;
    }

    std::string why;
    bool ok = write(file, &why);
    if (ok && std::fflush(file) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (ok && fsync(fd) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (ok && exists) {
        // The new file takes the old one's mode and, where allowed, its
        // owner.
        if (fchmod(fd, old.st_mode & 07777) != 0) {
            why = std::strerror(errno);
            ok = false;
        }
        if (old.st_uid != geteuid() || old.st_gid != getegid())
            (void)!fchown(fd, old.st_uid, old.st_gid);
    }
    if (std::fclose(file) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (ok && rename(partial.c_str(), target.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(partial.c_str());
        setError(error, why.empty() ? "the file could not be written" : why);
        return false;
    }
    return true;
}

bool saveBytes(const std::string& path, std::string_view bytes, std::string* error)
{
    return save(path, [bytes](std::FILE* file, std::string* why) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            *why = std::strerror(errno);
            return false;
        }
        return true;
    }, error);
}

} // namespace safeSave
