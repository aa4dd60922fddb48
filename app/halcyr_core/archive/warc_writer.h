#pragma once

#include "archive/archived_record.h"
#include "web/wire_exchange.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <mutex>

// Appends each page read to the web archive of `folder`: the file
// archive-{yyyy}-{mm}.warc.gz of the response's month (UTC), which starts with a warcinfo
// record, then for each page its response record and its request record (WARC/1.1, one
// gzip member each, linked by WARC-Concurrent-To). A folder or file it creates is private
// (0700, 0600); bytes once written are never touched again. Safe from several threads.
class WarcWriter
{
public:
    explicit WarcWriter(QString folder);

    const QString &folder() const { return m_folder; }

    // Appends the exchange of `target_uri` and says where its response record is. Throws
    // ArchiveError when the exchange has no response or the file cannot be written; a failed
    // append leaves the file as it was.
    ArchivedRecord append(const QString &target_uri, const WireExchange &exchange);

    // The file name of the month of `date` (UTC): "archive-2024-03.warc.gz".
    static QString file_name(const QDateTime &date);
    // A warcinfo record for a file named `file_name`, as one gzip member.
    static QByteArray warcinfo_member(const QString &file_name, const QDateTime &date);

private:
    std::mutex m_mutex;
    const QString m_folder;
};
