#pragma once

#include <QDate>
#include <QString>

// Dates as the person reads them, whatever form they are stored in: "dd/MM/yyyy" for a
// day, "dd/MM/yyyy HH:mm" for a moment.

// Empty for an invalid date.
QString shown_date(const QDate &date);

// A stored timestamp ("2025-03-14T09:30:05", also with a space for the "T", a fraction of a
// second, a zone, or a date alone) as "14/03/2025 09:30" in local time, or "14/03/2025" for
// a date alone. Empty stays empty; a text that is no timestamp is shown as it is.
QString shown_timestamp(const QString &stored);

// The day of a stored timestamp, "14/03/2025"; as shown_timestamp otherwise.
QString shown_day(const QString &stored);
