#pragma once

#include "database/removal_request_row.h"

#include <QDate>
#include <QString>

// The one-month answer period of a removal request and the dates it is reckoned from.
class RemovalDeadline
{
public:
    // The same day of the next month, or that month's last day when it has fewer days.
    static QDate one_month_after(const QDate &date);
    // The date of a stored timestamp; invalid when the stamp is empty or malformed.
    static QDate stamp_date(const QString &stamp);

    // One month after the request was marked sent; invalid while it is not.
    static QDate deadline(const RemovalRequestRow &row);
    // When the request was first made: marked sent, or else created.
    static QDate first_request_date(const RemovalRequestRow &row);
    // Sent or followed up, still unanswered, and `today` is after the deadline.
    static bool is_late(const RemovalRequestRow &row, const QDate &today);
};
