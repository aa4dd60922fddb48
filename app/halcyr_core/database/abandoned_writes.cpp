#include "database/abandoned_writes.h"

#include "location/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

[[noreturn]] void fail(const QString &what, const QString &path, const QFile &file)
{
    throw AbandonedWritesError(QStringLiteral("%1 %2 : %3")
                                   .arg(what, QDir::toNativeSeparators(path), file.errorString())
                                   .toStdString());
}

} // namespace

AbandonedWrites::AbandonedWrites(const QString &record_path, const QString &log_path)
    : m_record_path(record_path), m_log_path(log_path)
{
}

QString AbandonedWrites::line(quint64 count, const QDateTime &when)
{
    return QStringLiteral("%1 : %2 enregistrement(s) abandonné(s) à la fermeture")
        .arg(when.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
        .arg(count);
}

void AbandonedWrites::record(quint64 count, const QDateTime &when) const
{
    QFile file(m_record_path);
    if (!private_files::make_folder(QFileInfo(m_record_path).absolutePath())
        || !private_files::make_file(m_record_path))
        fail(QStringLiteral("Impossible de créer"), m_record_path, file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)
        || file.write((line(count, when) + QLatin1Char('\n')).toUtf8()) < 0)
        fail(QStringLiteral("Impossible d'écrire"), m_record_path, file);
}

QStringList AbandonedWrites::move_to_log() const
{
    QFile record(m_record_path);
    if (!record.exists())
        return {};
    if (!record.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Impossible de lire"), m_record_path, record);
    const QByteArray content = record.readAll();
    record.close();
    QStringList lines;
    for (const QString &one : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        if (!one.trimmed().isEmpty())
            lines.append(one);
    }
    QFile log(m_log_path);
    if (!lines.isEmpty()) {
        if (!private_files::make_folder(QFileInfo(m_log_path).absolutePath())
            || !private_files::make_file(m_log_path))
            fail(QStringLiteral("Impossible de créer"), m_log_path, log);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append)
            || log.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0
            || !log.flush())
            fail(QStringLiteral("Impossible d'écrire"), m_log_path, log);
        log.close();
    }
    if (!record.remove())
        fail(QStringLiteral("Impossible de supprimer"), m_record_path, record);
    return lines;
}
