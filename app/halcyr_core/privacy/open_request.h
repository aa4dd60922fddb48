#pragma once

#include "database/removal_request_row.h"

#include <QList>
#include <QString>

#include <optional>

// The newest request to `email` about `url` that is neither removed nor refused, if any:
// while it exists, no new request for them is saved. Addresses are compared trimmed and
// without regard to case, URLs trimmed and exactly.
std::optional<RemovalRequestRow> find_open_request(const QList<RemovalRequestRow> &rows,
                                                   const QString &email, const QString &url);
