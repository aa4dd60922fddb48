#include "archive/warc_export.h"

#include "archive/archive_error.h"
#include "archive/gzip_member.h"
#include "archive/warc_writer.h"
#include "config.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

// A record is at most a capped body and its head.
constexpr qint64 MAX_RECORD_BYTES = 2 * 8 * 1024 * 1024;

bool is_type(const QByteArray &record, const QByteArray &type)
{
    return record.startsWith("WARC/1.1\r\nWARC-Type: " + type + "\r\n");
}

// The HTTP body of a response record: past the WARC head and the HTTP head, before the two
// line ends that close the record.
QByteArray payload_of(const QByteArray &record)
{
    const qsizetype block = record.indexOf("\r\n\r\n");
    const qsizetype body = record.indexOf("\r\n\r\n", block + 4);
    if (block < 0 || body < 0 || record.size() < body + 8)
        return {};
    return record.mid(body + 4, record.size() - body - 8);
}

// The record is known by its id when given, else by its payload's SHA-256.
bool is_the_record(const QByteArray &data, const ArchivedRecord &record)
{
    if (!record.record_id.isEmpty())
        return data.contains("WARC-Record-ID: " + record.record_id.toUtf8() + "\r\n");
    return QCryptographicHash::hash(payload_of(data), QCryptographicHash::Sha256).toHex()
        == record.payload_sha256.toLatin1();
}

QByteArray page_members(const ArchivedRecord &record)
{
    QFile file(record.file);
    if (!file.open(QIODevice::ReadOnly))
        throw ArchiveError(QStringLiteral("archive %1 illisible : %2")
                               .arg(QDir::toNativeSeparators(record.file), file.errorString())
                               .toStdString());
    const gzip_member::Member response = gzip_member::read(file, record.offset, MAX_RECORD_BYTES);
    if (!is_type(response.data, "response") || !is_the_record(response.data, record))
        throw ArchiveError(
            QStringLiteral("enregistrement à l'octet %1 introuvable dans %2")
                .arg(QString::number(record.offset), QDir::toNativeSeparators(record.file))
                .toStdString());
    const gzip_member::Member request
        = gzip_member::read(file, record.offset + response.stored.size(), MAX_RECORD_BYTES);
    if (!is_type(request.data, "request"))
        throw ArchiveError(
            QStringLiteral("requête de l'enregistrement à l'octet %1 introuvable dans %2")
                .arg(QString::number(record.offset), QDir::toNativeSeparators(record.file))
                .toStdString());
    return response.stored + request.stored;
}

} // namespace

int warc_export::write(const QString &path, const QList<ArchivedRecord> &records)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw ArchiveError(QStringLiteral("export %1 impossible : %2")
                               .arg(QDir::toNativeSeparators(path), out.errorString())
                               .toStdString());
    out.write(
        WarcWriter::warcinfo_member(QFileInfo(path).fileName(), QDateTime::currentDateTimeUtc()));
    QSet<QString> copied;
    for (const ArchivedRecord &record : records) {
        const QString key = record.file + QLatin1Char('@') + QString::number(record.offset);
        if (copied.contains(key))
            continue;
        copied.insert(key);
        out.write(page_members(record));
    }
    if (!out.commit())
        throw ArchiveError(QStringLiteral("export %1 non écrit : %2")
                               .arg(QDir::toNativeSeparators(path), out.errorString())
                               .toStdString());
    return static_cast<int>(copied.size());
}
