#include "sync_delay_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace sync_delay_vfs {
namespace {

std::atomic<int> g_delay_ms {0};
std::atomic<quint64> g_syncs {0};
sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_shim;

// The base VFS's file comes first, so that its own methods get the pointer they expect;
// the shim's part follows it.
struct Extra
{
    sqlite3_io_methods methods;
    const sqlite3_io_methods *original;
};

size_t base_size()
{
    const size_t align = alignof(Extra);
    return (static_cast<size_t>(g_base->szOsFile) + align - 1) / align * align;
}

Extra *extra_of(sqlite3_file *file)
{
    return reinterpret_cast<Extra *>(reinterpret_cast<char *>(file) + base_size());
}

int delayed_sync(sqlite3_file *file, int flags)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(g_delay_ms.load()));
    g_syncs.fetch_add(1);
    return extra_of(file)->original->xSync(file, flags);
}

int shim_open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *out_flags)
{
    const int rc = g_base->xOpen(g_base, name, file, flags, out_flags);
    if (rc == SQLITE_OK && file->pMethods) {
        Extra *extra = extra_of(file);
        extra->original = file->pMethods;
        extra->methods = *file->pMethods;
        extra->methods.xSync = delayed_sync;
        file->pMethods = &extra->methods;
    }
    return rc;
}

} // namespace

void install(int delay_ms)
{
    if (g_base)
        return;
    g_base = sqlite3_vfs_find(nullptr);
    g_delay_ms = delay_ms;
    g_shim = *g_base;
    g_shim.pNext = nullptr;
    g_shim.zName = "sync_delay";
    g_shim.szOsFile = static_cast<int>(base_size() + sizeof(Extra));
    g_shim.xOpen = shim_open;
    if (sqlite3_vfs_register(&g_shim, 1) != SQLITE_OK) {
        std::fprintf(stderr, "sync_delay_vfs: registration failed\n");
        std::exit(2);
    }
}

void install_from_arguments(int &argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sync-delay-ms") != 0)
            continue;
        char *end = nullptr;
        const long ms = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
        if (i + 1 >= argc || *end != '\0' || ms < 0 || ms > 10000) {
            std::fprintf(stderr, "--sync-delay-ms attend un nombre de millisecondes (0 à 10000)\n");
            std::exit(2);
        }
        install(static_cast<int>(ms));
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
        return;
    }
}

bool installed()
{
    return g_base != nullptr;
}

quint64 syncs()
{
    return g_syncs.load();
}

QString line_suffix()
{
    return installed() ? QStringLiteral(" delayed_syncs=%1").arg(syncs()) : QString();
}

} // namespace sync_delay_vfs
