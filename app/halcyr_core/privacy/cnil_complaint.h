#pragma once

#include "database/removal_request_row.h"
#include "privacy/user_identity.h"

#include <QDate>
#include <QString>

// Writes the text a person pastes into the CNIL's online complaint form about a removal
// request that was refused or left unanswered past its deadline.
class CnilComplaintBuilder
{
public:
    // Whether the request is refused or late, the two cases a complaint is written for.
    static bool applies(const RemovalRequestRow &row, const QDate &today);

    // The site and URL, the data, the dates of the request and of its follow-up, then the
    // refusal or the lack of an answer, the complainant's identity and, with a dossier's
    // file name, the attachments.
    QString build(const RemovalRequestRow &row, const UserIdentity &identity, const QDate &today,
                  const QString &dossier_file = {}) const;
};
