#pragma once

// While a guard lives, every temporary file that SQLite makes for itself in
// the temporary folder (where a large sort spills, a TEMP table, a
// statement journal that outgrows memory) lies on a disk without room: its
// writes fail with "database or disk is full", as they do with the
// temporary folder on a full file system. Databases in memory and on named
// files are left alone. Applies to the connections opened while it lives.

#include <sqlite3.h>

#include <map>
#include <mutex>

namespace testSupport {

class TemporaryFilesOnAFullDisk {
public:
    TemporaryFilesOnAFullDisk()
    {
        s_real = sqlite3_vfs_find(nullptr);
        s_vfs = *s_real;
        s_vfs.pNext = nullptr;
        s_vfs.zName = "tavelin-full-temporary-disk";
        s_vfs.xOpen = &open;
        sqlite3_vfs_register(&s_vfs, 1);
    }
    ~TemporaryFilesOnAFullDisk()
    {
        sqlite3_vfs_register(s_real, 1);
        sqlite3_vfs_unregister(&s_vfs);
    }
    TemporaryFilesOnAFullDisk(const TemporaryFilesOnAFullDisk&) = delete;
    TemporaryFilesOnAFullDisk& operator=(const TemporaryFilesOnAFullDisk&) = delete;

private:
    static constexpr int kTemporary =
        SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

    // The real file, whose writes then fail: its own methods but the write.
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        const int rc = s_real->xOpen(s_real, name, file, flags, outFlags);
        if (rc == SQLITE_OK && file->pMethods && (flags & kTemporary)) {
            const std::lock_guard lock(s_mutex);
            auto [methods, added] = s_methods.try_emplace(file->pMethods, *file->pMethods);
            methods->second.xWrite = &fullWrite;
            file->pMethods = &methods->second;
        }
        return rc;
    }

    static int fullWrite(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_FULL; }

    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline std::mutex s_mutex;
    // Kept for the program's life: a connection opened under the guard
    // may close its files after the guard has gone.
    static inline std::map<const sqlite3_io_methods*, sqlite3_io_methods> s_methods;
};

} // namespace testSupport
