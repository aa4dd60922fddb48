#include "archive/warc_writer.h"

#include "archive/archive_error.h"
#include "archive/gzip_member.h"
#include "archive/warc_digest.h"
#include "config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QUuid>

namespace {

using Fields = QList<QPair<QByteArray, QByteArray>>;

QPair<QByteArray, QByteArray> field(const QByteArray &name, const QByteArray &value)
{
    return {name, value};
}

QByteArray new_record_id()
{
    return "<urn:uuid:" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '>';
}

QByteArray warc_date(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
}

// A header value on one line: a URL or a name never carries a line end into the header.
QByteArray one_line(QByteArray value)
{
    return value.replace('\r', ' ').replace('\n', ' ');
}

QByteArray record(const QByteArray &type, const Fields &fields, const QByteArray &block)
{
    QByteArray out = "WARC/1.1\r\nWARC-Type: " + type + "\r\n";
    for (const auto &[name, value] : fields)
        out += name + ": " + one_line(value) + "\r\n";
    out += "WARC-Block-Digest: " + warc_digest::sha256_label(block) + "\r\n";
    out += "Content-Length: " + QByteArray::number(block.size()) + "\r\n\r\n";
    out += block;
    out += "\r\n\r\n";
    return out;
}

void make_private(const QString &path, QFile::Permissions permissions)
{
    if (!QFile::setPermissions(path, permissions))
        throw ArchiveError(QStringLiteral("droits de %1 non restreints")
                               .arg(QDir::toNativeSeparators(path))
                               .toStdString());
}

} // namespace

WarcWriter::WarcWriter(QString folder) : m_folder(std::move(folder)) { }

QString WarcWriter::file_name(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("'archive-'yyyy'-'MM'.warc.gz'"));
}

QByteArray WarcWriter::warcinfo_member(const QString &file_name, const QDateTime &date)
{
    const QByteArray info = "software: " + APP_NAME.toUtf8() + ' ' + VERSION.toUtf8()
        + "\r\nformat: WARC File Format 1.1\r\n"
          "conformsTo: "
          "https://iipc.github.io/warc-specifications/specifications/warc-format/warc-1.1/\r\n";
    return gzip_member::compress(record("warcinfo",
                                        {{"WARC-Date", warc_date(date)},
                                         {"WARC-Record-ID", new_record_id()},
                                         {"WARC-Filename", file_name.toUtf8()},
                                         {"Content-Type", "application/warc-fields"}},
                                        info));
}

ArchivedRecord WarcWriter::append(const QString &target_uri, const WireExchange &exchange)
{
    if (exchange.is_empty())
        throw ArchiveError("aucune réponse à archiver pour " + target_uri.toStdString());
    const QDateTime date
        = exchange.received.isValid() ? exchange.received.toUTC() : QDateTime::currentDateTimeUtc();
    const QByteArray response_id = new_record_id();
    const QByteArray request_id = new_record_id();
    Fields common {{"WARC-Date", warc_date(date)}, {"WARC-Target-URI", target_uri.toUtf8()}};
    if (!exchange.remote_address.isEmpty())
        common.append(field("WARC-IP-Address", exchange.remote_address.toLatin1()));

    Fields response = common;
    response.prepend(field("WARC-Record-ID", response_id));
    response.append(field("WARC-Concurrent-To", request_id));
    response.append(
        field("WARC-Payload-Digest", warc_digest::sha256_label(exchange.response_body)));
    if (exchange.body_truncated)
        response.append(field("WARC-Truncated", "length"));
    response.append(field("Content-Type", "application/http;msgtype=response"));
    Fields request = common;
    request.prepend(field("WARC-Record-ID", request_id));
    request.append(field("WARC-Concurrent-To", response_id));
    request.append(field("WARC-Payload-Digest", warc_digest::sha256_label({})));
    request.append(field("Content-Type", "application/http;msgtype=request"));

    const QByteArray pair
        = gzip_member::compress(
              record("response", response, exchange.response_head + exchange.response_body))
        + gzip_member::compress(record("request", request, exchange.request_head));

    const std::lock_guard lock(m_mutex);
    if (!QFileInfo::exists(m_folder)) {
        if (!QDir().mkpath(m_folder))
            throw ArchiveError(QStringLiteral("dossier de l'archive impossible à créer : %1")
                                   .arg(QDir::toNativeSeparators(m_folder))
                                   .toStdString());
        make_private(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString name = file_name(date);
    const QString path = QDir(m_folder).filePath(name);
    const bool created = !QFileInfo::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw ArchiveError(QStringLiteral("archive %1 impossible à ouvrir : %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString())
                               .toStdString());
    if (created)
        make_private(path, QFile::ReadOwner | QFile::WriteOwner);
    const qint64 start = file.size();
    const QByteArray head = start == 0 ? warcinfo_member(name, date) : QByteArray();
    const QByteArray bytes = head + pair;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        // What this append wrote of itself goes; the records before it stay as they were.
        if (!file.isSequential())
            file.resize(start);
        throw ArchiveError(QStringLiteral("archive %1 non écrite : %2")
                               .arg(QDir::toNativeSeparators(path), reason)
                               .toStdString());
    }
    return {
        path, start + head.size(),
        QString::fromLatin1(
            QCryptographicHash::hash(exchange.response_body, QCryptographicHash::Sha256).toHex()),
        QString::fromLatin1(response_id), date};
}
