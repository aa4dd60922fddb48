#pragma once

#include <QString>

// A slow disk for the benchmarks: `--sync-delay-ms N` registers, in this process only, an
// SQLite VFS wrapped around the default one whose file sync sleeps N ms before syncing,
// and counts the syncs. The application never registers it.
namespace sync_delay_vfs {

// Reads and removes `--sync-delay-ms N` from the arguments and registers the VFS when it
// is there (N = 0 only counts). Exits with a message on a bad value. Call before the first
// connection opens.
void install_from_arguments(int &argc, char **argv);
// Registers the VFS as the default one; every file opened afterwards goes through it.
void install(int delay_ms);
bool installed();
// Syncs seen since install(), delayed or not.
quint64 syncs();
// " delayed_syncs=<count>" once installed, else empty: the benchmarks' last lines end so.
QString line_suffix();

} // namespace sync_delay_vfs
