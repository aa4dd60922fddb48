/*
 * Turns the timestamps stored with a removal request into calendar dates and tells from them
 * whether its answer is overdue.
 */
#include "privacy/removal_deadline.h"

#include "privacy/removal_status.h"

QDate RemovalDeadline::one_month_after(const QDate &date)
{
    return date.addMonths(1);
}

QDate RemovalDeadline::stamp_date(const QString &stamp)
{
    // Only the first ten characters count: "2023-01-31 10:15" gives 31 January 2023.
    return QDate::fromString(stamp.left(10), QStringLiteral("yyyy-MM-dd"));
}

QDate RemovalDeadline::deadline(const RemovalRequestRow &row)
{
    const QDate sent = stamp_date(row.sent_at);
    return sent.isValid() ? one_month_after(sent) : QDate();
}

QDate RemovalDeadline::first_request_date(const RemovalRequestRow &row)
{
    const QDate sent = stamp_date(row.sent_at);
    return sent.isValid() ? sent : stamp_date(row.created_at);
}

bool RemovalDeadline::is_late(const RemovalRequestRow &row, const QDate &today)
{
    if (row.status != RemovalStatus::SENT && row.status != RemovalStatus::FOLLOWED_UP)
        return false;
    const QDate due = deadline(row);
    // The due day itself is not late: sent 31 January 2023, due 28 February, late from 1 March.
    return due.isValid() && today > due;
}
