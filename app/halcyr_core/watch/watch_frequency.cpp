#include "watch/watch_frequency.h"

namespace watch_frequency {

const QList<WatchFrequency> &all()
{
    static const QList<WatchFrequency> frequencies {WatchFrequency::Daily, WatchFrequency::Weekly,
                                                    WatchFrequency::Monthly};
    return frequencies;
}

QString label(WatchFrequency frequency)
{
    switch (frequency) {
    case WatchFrequency::Daily:
        return QStringLiteral("chaque jour");
    case WatchFrequency::Weekly:
        return QStringLiteral("chaque semaine");
    case WatchFrequency::Monthly:
        return QStringLiteral("chaque mois");
    }
    return {};
}

QString key(WatchFrequency frequency)
{
    switch (frequency) {
    case WatchFrequency::Daily:
        return QStringLiteral("daily");
    case WatchFrequency::Weekly:
        return QStringLiteral("weekly");
    case WatchFrequency::Monthly:
        return QStringLiteral("monthly");
    }
    return {};
}

std::optional<WatchFrequency> from_key(const QString &word)
{
    for (const WatchFrequency frequency : all()) {
        if (key(frequency) == word)
            return frequency;
    }
    return std::nullopt;
}

QString on_calendar(WatchFrequency frequency)
{
    // systemd's shorthands (every day, every Monday and every first of the month, at
    // midnight) are the stored words.
    return key(frequency);
}

QDateTime next_after(WatchFrequency frequency, const QDateTime &from)
{
    switch (frequency) {
    case WatchFrequency::Daily:
        return from.addDays(1);
    case WatchFrequency::Weekly:
        return from.addDays(7);
    case WatchFrequency::Monthly:
        return from.addMonths(1);
    }
    return {};
}

bool is_due(WatchFrequency frequency, const QDateTime &last, const QDateTime &now)
{
    return !last.isValid() || last > now || next_after(frequency, last) <= now;
}

} // namespace watch_frequency
