#include "intelligence/core_ai.h"

#include "intelligence/action_assistant.h"
#include "intelligence/lead_keywords.h"
#include "text/contains_any.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int VERY_IMPORTANT_SCORE = 70;
constexpr qsizetype MAX_LISTED = 7;

} // namespace

QString CoreAI::build_scan_brief(const QString &query, const ExposureSummary &exposure,
                                 const QList<RankedResult> &ranked, int emails, int phones,
                                 int addresses, const QList<EvidenceSite> &evidence_sites) const
{
    const QString separator = QStringLiteral(" — ");
    const auto very_important = std::count_if(ranked.cbegin(), ranked.cend(), [](const auto &r) {
        return r.score >= VERY_IMPORTANT_SCORE;
    });
    const auto actionable = std::count_if(ranked.cbegin(), ranked.cend(), [](const auto &r) {
        return contains_any(lead_keywords::lead_text(r), lead_keywords::gdpr_contact());
    });

    QStringList lines {
        QStringLiteral("ANALYSE CORE AI — OMBRELIS"),
        QString(),
        QStringLiteral("Recherche : ") + query,
        QString(),
        QStringLiteral("Indice Ombrelis : %1 %").arg(exposure.score) + separator + exposure.level
            + u' ' + exposure.stars,
        QString(),
        QStringLiteral("Résultats très importants : %1").arg(very_important),
        QStringLiteral("Domaines exploitables RGPD/contact : %1").arg(actionable),
        QStringLiteral("Contacts disponibles : %1 email(s), %2 téléphone(s), %3 adresse(s).")
            .arg(emails)
            .arg(phones)
            .arg(addresses),
        QString(),
        QStringLiteral("DOMAINES À TRAITER EN PRIORITÉ :"),
    };
    QSet<QString> listed;
    for (const EvidenceSite &site : evidence_sites) {
        listed.insert(site.domain);
        lines << QStringLiteral("- 🎯 ") + site.domain + separator + site.page + separator
                + ActionAssistant::REQUEST_STEP
                + (site.recipient.isEmpty() ? QString()
                                            : QStringLiteral(" (%1)").arg(site.recipient));
    }
    QList<RankedResult> others;
    for (const RankedResult &r : ranked) {
        if (!listed.contains(r.domain))
            others << r;
    }
    if (others.isEmpty() && evidence_sites.isEmpty())
        lines << QStringLiteral("- Aucun domaine prioritaire pour l'instant.");
    for (const RankedResult &r : others.first(std::min(MAX_LISTED, others.size())))
        lines << QStringLiteral("- ") + r.domain + separator + r.stars + separator + r.level
                + separator + r.reasons;
    lines << QString() << QStringLiteral("PLAN D'ACTION RECOMMANDÉ :")
          << QStringLiteral("1. Ouvrir les domaines avec RGPD, Privacy, DPO ou Contact.")
          << QStringLiteral("2. Préparer les demandes RGPD pour ces domaines.")
          << QStringLiteral("3. Vérifier les pistes annuaires/démarchage si la recherche concerne "
                            "un téléphone.")
          << QStringLiteral("4. Utiliser Bloctel si la recherche concerne des appels commerciaux.")
          << QStringLiteral("5. Relancer les domaines sans réponse après délai raisonnable.");
    return lines.join(u'\n');
}
