#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Where a page's response record lives: the archive file, the byte offset of its gzip member
// (its request record is the member right after it), and the SHA-256 of its payload, in hex.
struct ArchivedRecord
{
    QString file;
    qint64 offset = -1;
    QString payload_sha256;
    QString record_id; // "<urn:uuid:…>"
    QDateTime date; // WARC-Date, UTC
    // Its RFC 3161 timestamp: the token's time (UTC), or why there is none.
    QDateTime stamp {};
    QString stamp_refusal {};

    bool is_valid() const { return !file.isEmpty() && offset >= 0; }
};
