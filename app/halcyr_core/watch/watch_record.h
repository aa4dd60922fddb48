#pragma once

#include "watch/watch_counts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Keeps the end of a watch: its line appended to the log of watches, and its date as the
// last watch's in the settings. Throws std::runtime_error, in French, when either file
// cannot be written.
void record_watch_end(const QString &settings_path, const QString &log_path,
                      const QStringList &identifiers, const WatchCounts &counts, int exit_status,
                      const QDateTime &when);
