#include "intelligence/scan_delta_report.h"

#include "intelligence/entity_memory.h"
#include "text/shown_date.h"

#include <QSet>

QString ScanDeltaReport::snapshot_text(const QList<EntityTypeCount> &counts)
{
    QStringList parts;
    for (const EntityTypeCount &count : counts)
        parts << QStringLiteral("'%1': %2").arg(count.entity_type, QString::number(count.count));
    return QStringLiteral("Snapshot Memory 2.0 : {%1}").arg(parts.join(QStringLiteral(", ")));
}

qint64 ScanDeltaReport::domain_count(const QStringList &urls)
{
    QSet<QString> domains;
    for (const QString &url : urls) {
        const QString domain = MemoryStore::domain_from_url(url);
        if (!domain.isEmpty())
            domains.insert(domain);
    }
    return domains.size();
}

void ScanDeltaReport::save(EntityMemory &memory, const QString &query, qint64 emails, qint64 phones,
                           qint64 addresses, const QStringList &urls)
{
    const QString report = snapshot_text(memory.snapshot_counts());
    memory.save_delta(query, emails, phones, addresses, domain_count(urls), report);
}

QString ScanDeltaReport::history_text(const QList<ScanDelta> &deltas)
{
    QStringList lines;
    for (const ScanDelta &delta : deltas) {
        lines << QStringLiteral("%1 — %2").arg(shown_timestamp(delta.created_at), delta.query)
              << QStringLiteral("Nouveaux emails: %1 | téléphones: %2 | adresses: %3 | "
                                "domaines: %4")
                     .arg(delta.new_emails)
                     .arg(delta.new_phones)
                     .arg(delta.new_addresses)
                     .arg(delta.new_domains)
              << delta.delta_report << QString();
    }
    const QString text = lines.join(QLatin1Char('\n')).trimmed();
    return text.isEmpty() ? QStringLiteral("Aucune nouveauté enregistrée.") : text;
}
