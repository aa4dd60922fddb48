#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// Gzip members (RFC 1952), one per WARC record, so that a reader can start at any record.
namespace gzip_member {

// `data` compressed as one complete member. Throws ArchiveError.
QByteArray compress(const QByteArray &data);

// The member that starts at `offset` of `device`: its compressed bytes as stored and what
// they inflate to. Throws ArchiveError when no complete member starts there or it inflates
// past `max_size` bytes.
struct Member
{
    QByteArray stored;
    QByteArray data;
};
Member read(QIODevice &device, qint64 offset, qint64 max_size);

} // namespace gzip_member
