#pragma once

#include "database/removal_request_row.h"
#include "privacy/user_identity.h"

#include <QDate>
#include <QString>

// Writes the follow-up of an unanswered removal request, and its subject line.
class FollowUpLetterBuilder
{
public:
    // "Relance : " and the request's subject (the removal letter's subject when it has none).
    QString subject(const RemovalRequestRow &row) const;
    // Cites the first request's date, the URL and the data, articles 12(3) and 17 of the
    // GDPR, says the one-month deadline has passed when `today` is after it, announces a
    // complaint to the CNIL and is signed with `identity`.
    QString build(const RemovalRequestRow &row, const UserIdentity &identity,
                  const QDate &today) const;
};
