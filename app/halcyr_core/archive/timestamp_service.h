#pragma once

#include "archive/archived_record.h"
#include "web/http_client.h"

#include <QDateTime>
#include <QString>

#include <memory>

// Asks a time-stamping service (RFC 3161, over HTTPS) to date archived records: the
// record's payload SHA-256 goes as a query with a fresh nonce, the reply is checked
// (timestamp_token::check) and kept beside the archive, named after the record id.
class TimestampService
{
public:
    TimestampService(QString url, std::shared_ptr<HttpClient> http, int timeout_seconds = 10);

    const QString &url() const { return m_url; }

    // Dates `record` and gives the token's time (UTC). Throws TimestampError when the
    // service cannot be reached, refuses, or answers with a token that does not hold, and
    // when the token cannot be written.
    QDateTime stamp(const ArchivedRecord &record) const;

    // "{folder of the archive}/{uuid of the record id}.tsr".
    static QString token_path(const ArchivedRecord &record);

private:
    const QString m_url;
    const std::shared_ptr<HttpClient> m_http;
    const int m_timeout_seconds;
};
