#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// How often the watch runs.
enum class WatchFrequency { Daily, Weekly, Monthly };

namespace watch_frequency {

inline constexpr WatchFrequency DEFAULT = WatchFrequency::Weekly;

// In the order of the dialog's choice.
const QList<WatchFrequency> &all();
// "chaque jour", "chaque semaine", "chaque mois".
QString label(WatchFrequency frequency);
// The word kept in the settings file: "daily", "weekly", "monthly".
QString key(WatchFrequency frequency);
// Nothing for a word that is none of key()'s.
std::optional<WatchFrequency> from_key(const QString &key);
// The systemd timer's OnCalendar= value.
QString on_calendar(WatchFrequency frequency);
// One period after `from`: a day, seven days, or a calendar month.
QDateTime next_after(WatchFrequency frequency, const QDateTime &from);
// Whether a watch is due at `now`: never run (`last` invalid), run a whole period ago or more,
// or run "after" `now` (the clock was set back).
bool is_due(WatchFrequency frequency, const QDateTime &last, const QDateTime &now);

} // namespace watch_frequency
