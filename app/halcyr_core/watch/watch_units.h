#pragma once

#include "watch/watch_frequency.h"

#include <QString>

// The texts of the files that start the watch on Linux: a systemd user service and its
// timer, or, where no user systemd runs, an XDG autostart entry. `executable` is the
// program's absolute path and `folder` the absolute working folder it starts in (where a
// copy run from its build tree or a portable one keeps its data); each throws
// std::runtime_error, in French, for a path that its file cannot hold (systemd refuses
// backslashes, quotes and control characters in these paths; an autostart entry, control
// characters).
namespace watch_units {

inline const QString SERVICE_NAME = QStringLiteral("ombrelis-pro-watch.service");
inline const QString TIMER_NAME = QStringLiteral("ombrelis-pro-watch.timer");
inline const QString AUTOSTART_NAME = QStringLiteral("ombrelis-pro-watch.desktop");

// A oneshot service running `executable --watch` in `folder`.
QString service(const QString &executable, const QString &folder);
// Starts the service by `frequency`, catching up at the next start a run the machine missed
// while off, up to an hour late at random.
QString timer(WatchFrequency frequency);
// Runs `executable --watch --if-due` in `folder` at login.
QString autostart_entry(const QString &executable, const QString &folder);

// `path` as the first word of ExecStart=: in double quotes, "%" doubled.
QString systemd_command(const QString &path);
// `path` as one argument of a desktop entry's Exec key: quoted and escaped by the desktop
// entry rules, then by the rules of a string value; "%" doubled.
QString desktop_exec_argument(const QString &path);

} // namespace watch_units
