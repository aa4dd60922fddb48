#pragma once

#include "watch/watch_frequency.h"

#include <QDateTime>
#include <QString>

// The Windows Task Scheduler task that starts the watch, as the XML `schtasks /Create /XML`
// reads (written in UTF-16).
namespace watch_task {

inline const QString TASK_NAME = QStringLiteral("Ombrelis Pro - surveillance");

// Runs `executable --watch` in `folder` by `frequency` from `start` (its time of day; its
// weekday for a weekly watch, its day of the month, 28th at most, for a monthly one), up to an
// hour late at random, and as soon as possible after a start the machine missed while off.
QString xml(const QString &executable, const QString &folder, WatchFrequency frequency,
            const QDateTime &start);

} // namespace watch_task
