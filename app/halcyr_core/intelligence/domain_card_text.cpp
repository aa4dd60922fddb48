/*
 * Builds the text of a domain card from one stored profile. Fixed lines for the counts and flags
 * come first, then four lists decoded from their JSON text by a shared helper, then the notes as
 * they were written. The text is made in memory without touching the database.
 */
#include "intelligence/domain_card_text.h"

#include "database/json_string_list.h"
#include "text/shown_date.h"

#include <QStringList>

namespace {

QString yes_no(bool flag)
{
    return flag ? QStringLiteral("Oui") : QStringLiteral("Non");
}

// "- value" per value (at most `limit` when it is not negative), or the single `none` line.
QStringList items(const QString &stored, const QString &none, qsizetype limit = -1)
{
    // The whole list is parsed before any cut, so a malformed list throws even if the limit would
    // hide most of it.
    QStringList values = parse_string_list(stored);
    // A negative limit keeps all values. The cut comes before the empty test, so a limit of 0
    // would give the `none` line.
    if (limit >= 0 && values.size() > limit)
        values.resize(limit);
    if (values.isEmpty())
        return {none};
    QStringList lines;
    for (const QString &value : values)
        lines << QStringLiteral("- ") + value;
    return lines;
}

} // namespace

QString DomainCardText::text(const FullDomainProfile &profile)
{
    QStringList lines = {
        QStringLiteral("FICHE DOMAINE — %1").arg(profile.domain),
        QString(),
        QStringLiteral("Indice de confiance : %1 %").arg(profile.confidence),
        QStringLiteral("Nombre de scans : %1").arg(profile.scan_count),
        QStringLiteral("Dernière analyse : %1").arg(shown_timestamp(profile.last_seen)),
        QString(),
        QStringLiteral("RGPD détecté : %1").arg(yes_no(profile.rgpd_found)),
        QStringLiteral("DPO détecté : %1").arg(yes_no(profile.dpo_found)),
        QStringLiteral("Contact détecté : %1").arg(yes_no(profile.contact_found)),
        QString(),
        QStringLiteral("Emails :"),
    };
    // Streaming a list into `lines` adds its strings one by one, so each value gets its own line.
    // With 45 stored URLs the first 30 are shown, and nothing marks the cut.
    lines << items(profile.emails, QStringLiteral("- Aucun")) << QString()
          << QStringLiteral("Téléphones :") << items(profile.phones, QStringLiteral("- Aucun"))
          << QString() << QStringLiteral("Adresses :")
          << items(profile.addresses, QStringLiteral("- Aucune")) << QString()
          << QStringLiteral("URLs connues :")
          << items(profile.urls, QStringLiteral("- Aucune"), URL_LIMIT) << QString()
          << QStringLiteral("Notes :")
          << (profile.notes.isEmpty() ? QStringLiteral("Aucune note.") : profile.notes);
    // join() puts breaks only between lines, so the final one is added by hand.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
