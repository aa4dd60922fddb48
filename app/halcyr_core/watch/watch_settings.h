#pragma once

#include "watch/watch_frequency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The watch's settings, kept in a private INI file of the data folder (WATCH_SETTINGS_PATH):
// the identifiers watched, how often, whether the watch is on, since when, and when it last
// ran.
struct WatchSettings
{
    QStringList identifiers;
    WatchFrequency frequency = watch_frequency::DEFAULT;
    bool active = false;
    // When the watch was last switched on; invalid while it never was.
    QDateTime activated;
    // When the last watch ran; invalid while none did.
    QDateTime last_watch;

    // The date the next watch is expected: one period after the last watch, or after the
    // activation while none ran; invalid while the watch is off.
    QDateTime next_watch() const;

    // The defaults when the file is missing; an unknown frequency is the default one.
    static WatchSettings load(const QString &path);
    // Throws std::runtime_error, in French, when the file cannot be written.
    void save(const QString &path) const;
};
