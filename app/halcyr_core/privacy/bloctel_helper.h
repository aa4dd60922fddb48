#pragma once

#include "privacy/user_identity.h"

#include <QDate>
#include <QString>

// Writes the preparatory report for the Bloctel telephone-canvassing opposition service.
// An empty argument is shown as its placeholder; other values are quoted as given. The
// report names `requester` (first name, last name when there is one, e-mail).
class BloctelReportBuilder
{
public:
    QString build(const QString &phone_number, const QString &found_urls_text,
                  const QString &caller_number = QString(), const QString &company_name = QString(),
                  const QString &call_date = QString(), const QString &notes = QString(),
                  const QDate &date = QDate::currentDate(),
                  const UserIdentity &requester = UserIdentity::defaults()) const;

    // The number concerned by a search of `term`: the display form "0X XX XX XX XX" when
    // the trimmed term is one French phone number and nothing else, otherwise empty.
    static QString number_of_search(const QString &term);
};
