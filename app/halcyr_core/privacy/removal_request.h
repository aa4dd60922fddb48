#pragma once

#include <QDate>
#include <QString>

// Writes the GDPR removal letter addressed to a site, and its subject line.
class RemovalRequestBuilder
{
public:
    QString subject() const;
    QString signature() const;

    // `site_name` is accepted for callers that know it; the letter does not quote it.
    QString build(const QString &url, const QString &site_name, const QString &personal_data,
                  const QString &requester_name = QString(),
                  const QString &search_context = QString(),
                  const QDate &date = QDate::currentDate()) const;
};
