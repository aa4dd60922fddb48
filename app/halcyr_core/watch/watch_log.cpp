#include "watch/watch_log.h"

#include "location/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &what, const QString &path, const QFile &file)
{
    throw std::runtime_error(QStringLiteral("%1 le journal de surveillance %2 : %3")
                                 .arg(what, QDir::toNativeSeparators(path), file.errorString())
                                 .toStdString());
}

} // namespace

WatchLog::WatchLog(QString path) : m_path(std::move(path)) { }

QString WatchLog::line(const QDateTime &when, const QStringList &identifiers,
                       const WatchCounts &counts, int exit_status)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    QStringList shown;
    for (QString identifier : identifiers)
        shown.append(identifier.replace(breaks, QStringLiteral(" ")));
    if (shown.isEmpty())
        shown.append(QStringLiteral("aucun identifiant"));
    const QString found = QStringLiteral("%1 nouvelle(s) page(s), %2 réapparue(s), "
                                         "%3 suppression(s) vérifiée(s), %4 encore visible(s), "
                                         "%5 demande(s) en retard")
                              .arg(counts.new_pages)
                              .arg(counts.reappeared)
                              .arg(counts.removals_verified)
                              .arg(counts.still_shown)
                              .arg(counts.late_requests);
    // One arg() call: an identifier holding "%1" stays as it is.
    return QStringLiteral("%1 · %2 · %3 · code de sortie %4")
        .arg(when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), shown.join(QStringLiteral(", ")),
             found, QString::number(exit_status));
}

void WatchLog::append(const QDateTime &when, const QStringList &identifiers,
                      const WatchCounts &counts, int exit_status) const
{
    QFile file(m_path);
    if (!private_files::make_folder(QFileInfo(m_path).absolutePath())
        || !private_files::make_file(m_path))
        fail(QStringLiteral("Impossible de créer"), m_path, file);
    const QByteArray text = (line(when, identifiers, counts, exit_status) + u'\n').toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(text) != text.size()
        || !file.flush())
        fail(QStringLiteral("Impossible d'écrire"), m_path, file);
}

QStringList WatchLog::last_lines(int count) const
{
    QFile file(m_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Impossible de lire"), m_path, file);
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > count)
        lines.remove(0, lines.size() - qMax(count, 0));
    return lines;
}
