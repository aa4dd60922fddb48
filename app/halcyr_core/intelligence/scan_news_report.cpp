#include "intelligence/scan_news_report.h"

#include <QStringList>

namespace {

void append_section(QStringList &lines, const QString &title, const QStringList &values,
                    const QString &none)
{
    lines << QString() << QStringLiteral("%1 (%2) :").arg(title).arg(values.size());
    if (values.isEmpty())
        lines << QStringLiteral("- ") + none;
    for (const QString &value : values)
        lines << QStringLiteral("- ") + value;
}

} // namespace

QString ScanNewsReport::box_text(const ScanNewValues &news)
{
    if (news.total() == 0)
        return QStringLiteral("Rien de nouveau depuis le scan précédent.");
    QStringList lines {QStringLiteral("Nouveautés de ce scan :")};
    append_section(lines, QStringLiteral("Emails"), news.emails, QStringLiteral("Aucun"));
    append_section(lines, QStringLiteral("Téléphones"), news.phones, QStringLiteral("Aucun"));
    append_section(lines, QStringLiteral("Adresses"), news.addresses, QStringLiteral("Aucune"));
    return lines.join(u'\n');
}

QString ScanNewsReport::console_line(const ScanNewValues &news)
{
    if (news.total() == 0)
        return QString();
    return QStringLiteral("🆕 %1 nouvelle(s) donnée(s) depuis le scan précédent : %2 email(s), "
                          "%3 téléphone(s), %4 adresse(s).")
        .arg(news.total())
        .arg(news.emails.size())
        .arg(news.phones.size())
        .arg(news.addresses.size());
}
