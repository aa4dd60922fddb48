#pragma once

#include <QDateTime>
#include <QString>

// Stored date-times: local wall-clock time without zone or fraction of a second, in the
// fixed-width form 2025-03-14T09:30:05, so that text order is time order.
QString format_timestamp(const QDateTime &moment);
QString current_timestamp();
