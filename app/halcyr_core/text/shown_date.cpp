/*
 * Reads a stored text once as a date or a moment, then formats it; whatever read() cannot parse
 * comes back unchanged, untrimmed.
 */
#include "text/shown_date.h"

#include <QDateTime>

#include <optional>

namespace {

const QString DAY = QStringLiteral("dd/MM/yyyy");
const QString MOMENT = QStringLiteral("dd/MM/yyyy HH:mm");

// What a stored text holds: a moment, a date alone, or nothing readable.
struct Stored
{
    std::optional<QDateTime> moment;
    std::optional<QDate> day;
};

Stored read(const QString &stored)
{
    const QString text = stored.trimmed();
    // The date alone is tried first: the date-time parser would accept it as midnight and a time
    // nobody stored would be shown.
    if (text.size() == 10) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            return {std::nullopt, day};
    }
    QString iso = text;
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    const QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // The zone can change the day: "2025-03-14T23:30:00Z" is 15/03/2025 00:30 at UTC+1, and
    // shown_day follows.
    if (moment.isValid())
        return {moment.toLocalTime(), std::nullopt};
    return {};
}

} // namespace

QString shown_date(const QDate &date)
{
    return date.isValid() ? date.toString(DAY) : QString();
}

QString shown_timestamp(const QString &stored)
{
    const Stored value = read(stored);
    if (value.moment)
        return value.moment->toString(MOMENT);
    if (value.day)
        return value.day->toString(DAY);
    return stored;
}

QString shown_day(const QString &stored)
{
    const Stored value = read(stored);
    if (value.moment)
        return value.moment->date().toString(DAY);
    if (value.day)
        return value.day->toString(DAY);
    return stored;
}
