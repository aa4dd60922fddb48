/*
 * Appends the log line first and dates the settings second, so a failed append throws before
 * last_watch has moved.
 */
#include "watch/watch_record.h"

#include "watch/watch_log.h"
#include "watch/watch_settings.h"

void record_watch_end(const QString &settings_path, const QString &log_path,
                      const QStringList &identifiers, const WatchCounts &counts, int exit_status,
                      const QDateTime &when)
{
    WatchLog(log_path).append(when, identifiers, counts, exit_status);
    // Loaded afresh because save() rewrites every key, not just the date.
    WatchSettings settings = WatchSettings::load(settings_path);
    settings.last_watch = when;
    settings.save(settings_path);
}
