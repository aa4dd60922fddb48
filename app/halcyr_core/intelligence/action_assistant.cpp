#include "intelligence/action_assistant.h"

#include "intelligence/lead_keywords.h"
#include "text/contains_any.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int PRIORITY_SCORE = 50;
constexpr qsizetype MAX_LISTED = 5;

const QString SEPARATOR = QStringLiteral(" — ");

QList<RankedResult> first_listed(const QList<RankedResult> &results)
{
    return results.first(std::min(MAX_LISTED, results.size()));
}

} // namespace

const QString ActionAssistant::REQUEST_STEP = QStringLiteral("🧹 Préparer la demande RGPD");

QString ActionAssistant::evidence_line(const EvidenceSite &site)
{
    return QStringLiteral("- ") + site.domain + SEPARATOR + site.page + SEPARATOR
        + (site.recipient.isEmpty() ? QStringLiteral("aucun e-mail collecté") : site.recipient);
}

QString ActionAssistant::build_recommendations(const QString &query,
                                               const QList<RankedResult> &ranked, int emails_count,
                                               int phones_count, int addresses_count,
                                               const QList<EvidenceSite> &evidence_sites) const
{
    QSet<QString> evidence_domains;
    for (const EvidenceSite &site : evidence_sites)
        evidence_domains.insert(site.domain);
    QList<RankedResult> priority;
    QList<RankedResult> gdpr;
    QList<RankedResult> directory;
    qsizetype social = 0;
    for (const RankedResult &result : ranked) {
        // A site where the term was seen has its step above.
        if (evidence_domains.contains(result.domain))
            continue;
        const QString leads = lead_keywords::lead_text(result);
        if (result.score >= PRIORITY_SCORE)
            priority << result;
        if (contains_any(leads, lead_keywords::gdpr_contact()))
            gdpr << result;
        if (contains_any(result.url.toLower(), lead_keywords::social_networks()))
            ++social;
        if (contains_any(leads, lead_keywords::directories()))
            directory << result;
    }

    QStringList lines {
        QStringLiteral("ASSISTANT OMBRELIS — PLAN D'ACTION"),
        QString(),
        QStringLiteral("Recherche analysée : ") + query,
        QString(),
        QStringLiteral("Résultats prioritaires : %1").arg(priority.size()),
        QStringLiteral("Pistes RGPD / Privacy / Contact : %1").arg(gdpr.size()),
        QStringLiteral("Pistes réseaux sociaux publics : %1").arg(social),
        QStringLiteral("Pistes annuaires / démarchage : %1").arg(directory.size()),
        QStringLiteral("Contacts recensés : %1 emails, %2 téléphones, %3 adresses")
            .arg(emails_count)
            .arg(phones_count)
            .arg(addresses_count),
        QString(),
    };

    if (!evidence_sites.isEmpty()) {
        lines << QStringLiteral("Étape 1 : %1 — sites où votre identifiant apparaît.")
                     .arg(REQUEST_STEP);
        for (const EvidenceSite &site : evidence_sites)
            lines << evidence_line(site);
        lines << QString();
    }

    if (priority.isEmpty()) {
        lines << QStringLiteral(
            "Priorité 1 : aucun domaine très important détecté pour l'instant.");
    } else {
        lines << QStringLiteral("Priorité 1 : traiter les domaines très importants.");
        for (const RankedResult &result : first_listed(priority))
            lines << QStringLiteral("- ") + result.domain + SEPARATOR + result.stars + SEPARATOR
                    + result.reasons;
    }
    lines << QString();

    if (gdpr.isEmpty()) {
        lines << QStringLiteral("Priorité 2 : aucune piste RGPD/contact forte détectée.");
    } else {
        lines << QStringLiteral(
            "Priorité 2 : préparer les demandes RGPD sur les domaines ayant contact/privacy/DPO.");
        for (const RankedResult &result : first_listed(gdpr))
            lines << QStringLiteral("- ") + result.domain + SEPARATOR + result.url;
    }
    lines << QString();

    if (directory.isEmpty()) {
        lines << QStringLiteral("Priorité 3 : aucune piste annuaire/démarchage forte détectée.");
    } else {
        lines << QStringLiteral("Priorité 3 : vérifier les annuaires ou pistes de démarchage.");
        for (const RankedResult &result : first_listed(directory))
            lines << QStringLiteral("- ") + result.domain;
    }
    lines << QString()
          << QStringLiteral("Conseil : commence par les domaines qui possèdent une page RGPD, DPO, "
                            "contact ou mentions légales, car ce sont les plus faciles à traiter.");
    return lines.join(u'\n');
}
