#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstddef>

// While this object lives, SQLite's default VFS is a wrapper around the previous one whose
// file writes answer SQLITE_FULL once fill() was called: a disk that fills up, for the
// connections opened from then on. One at a time per process.
class FullDiskVfs
{
public:
    FullDiskVfs()
    {
        s_base = sqlite3_vfs_find(nullptr);
        m_shim = *s_base;
        m_shim.pNext = nullptr;
        m_shim.zName = "full_disk";
        m_shim.szOsFile = static_cast<int>(base_size() + sizeof(Extra));
        m_shim.xOpen = open;
        m_registered = sqlite3_vfs_register(&m_shim, 1) == SQLITE_OK;
    }
    ~FullDiskVfs()
    {
        if (m_registered) {
            sqlite3_vfs_unregister(&m_shim);
            sqlite3_vfs_register(s_base, 1);
        }
        s_full = false;
    }
    FullDiskVfs(const FullDiskVfs &) = delete;
    FullDiskVfs &operator=(const FullDiskVfs &) = delete;

    bool registered() const { return m_registered; }
    // From now on every write to a file fails as on a full disk.
    void fill() { s_full = true; }

private:
    // The base VFS's file comes first, so that its own methods get the pointer they expect.
    struct Extra
    {
        sqlite3_io_methods methods;
        const sqlite3_io_methods *original;
    };

    static std::size_t base_size()
    {
        const std::size_t align = alignof(Extra);
        return (static_cast<std::size_t>(s_base->szOsFile) + align - 1) / align * align;
    }
    static Extra *extra_of(sqlite3_file *file)
    {
        return reinterpret_cast<Extra *>(reinterpret_cast<char *>(file) + base_size());
    }
    static int write(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
    {
        if (s_full)
            return SQLITE_FULL;
        return extra_of(file)->original->xWrite(file, data, amount, offset);
    }
    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags,
                    int *out_flags)
    {
        const int rc = s_base->xOpen(s_base, name, file, flags, out_flags);
        if (rc == SQLITE_OK && file->pMethods) {
            Extra *extra = extra_of(file);
            extra->original = file->pMethods;
            extra->methods = *file->pMethods;
            extra->methods.xWrite = write;
            file->pMethods = &extra->methods;
        }
        return rc;
    }

    static inline sqlite3_vfs *s_base = nullptr;
    static inline std::atomic<bool> s_full {false};
    sqlite3_vfs m_shim {};
    bool m_registered = false;
};
