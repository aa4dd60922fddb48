#include "exposure/evidence_texts.h"

namespace {

QDate stamp_date(const QString &stamp)
{
    return QDate::fromString(stamp.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString EvidenceTexts::found_line(const QString &url, const QString &matched_text)
{
    return QStringLiteral("   🎯 Identifiant trouvé sur %1 : « %2 »").arg(url, matched_text);
}

QString EvidenceTexts::scan_balance(const EvidenceCounts &found, int pages_read)
{
    if (found.pages <= 0)
        return QStringLiteral("🎯 Votre identifiant n'apparaît sur aucune des %1 page(s) lues.")
            .arg(pages_read);
    return QStringLiteral("🎯 Votre identifiant apparaît sur %1 page(s) de %2 site(s).")
        .arg(found.pages)
        .arg(found.sites);
}

QString EvidenceTexts::dashboard_line(const EvidenceCounts &present)
{
    if (present.pages <= 0)
        return QStringLiteral(
            "Exposition constatée : votre identifiant n'a été trouvé sur aucune page lue.");
    return QStringLiteral(
               "Exposition constatée : %1 page(s) sur %2 site(s) montrent votre identifiant%3.")
        .arg(present.pages)
        .arg(present.sites)
        .arg(unverifiable_clause(present));
}

QString EvidenceTexts::unverifiable_clause(const EvidenceCounts &counts)
{
    if (counts.unverifiable <= 0)
        return QString();
    if (counts.unverifiable == 1)
        return QStringLiteral(", dont 1 vue le %1, non vérifiable depuis")
            .arg(day(counts.unverifiable_seen));
    return QStringLiteral(", dont %1 vue(s) le %2, non vérifiable(s) depuis")
        .arg(counts.unverifiable)
        .arg(day(counts.unverifiable_seen));
}

QString EvidenceTexts::quoted_snippet(const QString &snippet)
{
    return QStringLiteral("…") + snippet + QStringLiteral("…");
}

QString EvidenceTexts::request_data(const QString &matched_text, const QDate &seen,
                                    const QString &snippet)
{
    return QStringLiteral("%1 (relevé le %2 sur cette page : « %3 »)")
        .arg(matched_text, seen.toString(QStringLiteral("dd/MM/yyyy")), quoted_snippet(snippet));
}

QString EvidenceTexts::request_data(const EvidenceRow &row)
{
    return request_data(row.matched_text, stamp_date(row.last_seen), row.snippet);
}

QString EvidenceTexts::day(const QString &stamp)
{
    return stamp_date(stamp).toString(QStringLiteral("dd/MM/yyyy"));
}

QString EvidenceTexts::found_text(const QString &matched_text, const QString &seen_in)
{
    if (seen_in.isEmpty() || seen_in == QLatin1String("page"))
        return matched_text;
    return QStringLiteral("%1 (%2)").arg(matched_text, seen_in);
}

QString EvidenceTexts::found_text(const FoundEvidence &evidence)
{
    return found_text(evidence.matched_text, evidence.seen_in);
}

QString EvidenceTexts::found_text(const EvidenceRow &row)
{
    return found_text(row.matched_text, row.seen_in);
}
