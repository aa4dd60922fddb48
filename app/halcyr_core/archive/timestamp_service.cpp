#include "archive/timestamp_service.h"

#include "archive/timestamp_token.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <utility>

TimestampService::TimestampService(QString url, std::shared_ptr<HttpClient> http,
                                   int timeout_seconds)
    : m_url(std::move(url)), m_http(std::move(http)), m_timeout_seconds(timeout_seconds)
{
}

QString TimestampService::token_path(const ArchivedRecord &record)
{
    QString id = record.record_id;
    id.remove(QStringLiteral("<urn:uuid:")).remove(QLatin1Char('>'));
    return QFileInfo(record.file).dir().filePath(id + QStringLiteral(".tsr"));
}

QDateTime TimestampService::stamp(const ArchivedRecord &record) const
{
    if (!m_url.startsWith(QStringLiteral("https://")))
        throw TimestampError("l'adresse du service doit commencer par https://");
    if (record.record_id.isEmpty())
        throw TimestampError("enregistrement sans identifiant");
    const QByteArray digest = QByteArray::fromHex(record.payload_sha256.toLatin1());
    const quint64 nonce = QRandomGenerator::system()->generate64();
    HttpPostResponse reply;
    try {
        reply = m_http->post(m_url, {{"Accept", "application/timestamp-reply"}},
                             "application/timestamp-query", timestamp_token::query(digest, nonce),
                             m_timeout_seconds);
    } catch (const HttpError &error) {
        throw TimestampError(QStringLiteral("service injoignable (%1)")
                                 .arg(QString::fromUtf8(error.what()))
                                 .toStdString());
    }
    if (reply.status != 200)
        throw TimestampError(
            QStringLiteral("le service a répondu HTTP %1").arg(reply.status).toStdString());
    const QDateTime time = timestamp_token::check(reply.body, digest, nonce);
    const QString path = token_path(record);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit())
        throw TimestampError(QStringLiteral("jeton non écrit (%1) : %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString())
                                 .toStdString());
    return time;
}
