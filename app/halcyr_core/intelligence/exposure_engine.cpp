#include "intelligence/exposure_engine.h"

#include "intelligence/lead_keywords.h"
#include "intelligence/star_rating.h"
#include "text/contains_any.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int MAX_INDEX = 100;
constexpr int HIGH_SCORE = 70;
constexpr int IMPORTANT_SCORE = 50;
constexpr int MAX_DOMAIN_POINTS = 20;

const RatingBand &band_for(int score)
{
    static const QList<RatingBand> bands {
        {80, QStringLiteral("ÉLEVÉ"), 5},      {60, QStringLiteral("SIGNIFICATIF"), 4},
        {40, QStringLiteral("MODÉRÉ"), 3},     {20, QStringLiteral("FAIBLE"), 2},
        {0, QStringLiteral("TRÈS FAIBLE"), 1},
    };
    return ::band_for(score, bands);
}

bool mentions_social_network(const RankedResult &result)
{
    const QString reasons = result.reasons.toLower();
    return reasons.contains(QStringLiteral("réseau")) || reasons.contains(QStringLiteral("social"));
}

} // namespace

ExposureSummary ExposureEngine::compute(const QList<RankedResult> &ranked, int emails_count,
                                        int phones_count, int addresses_count,
                                        int domains_count) const
{
    ExposureSummary summary;
    for (const RankedResult &result : ranked) {
        if (result.score >= HIGH_SCORE)
            ++summary.high;
        else if (result.score >= IMPORTANT_SCORE)
            ++summary.important;
        if (mentions_social_network(result))
            ++summary.social;
        const QString leads = lead_keywords::lead_text(result);
        if (contains_any(leads, lead_keywords::gdpr_contact()))
            ++summary.rgpd;
        if (contains_any(leads, lead_keywords::risk()))
            ++summary.risk;
    }

    // 64-bit so that no count can overflow the sum before the cap.
    const qint64 sum = 8LL * summary.high + 5LL * summary.important + 4LL * emails_count
        + 4LL * phones_count + 3LL * addresses_count + 3LL * summary.social + 4LL * summary.risk
        + std::min(MAX_DOMAIN_POINTS, domains_count);
    summary.score = int(std::clamp<qint64>(sum, 0, MAX_INDEX));
    const RatingBand &band = band_for(summary.score);
    summary.level = band.level;
    summary.stars = star_rating(band.stars);
    summary.domains = domains_count;
    summary.contacts = emails_count + phones_count + addresses_count;
    return summary;
}

QString ExposureEngine::format_summary(const ExposureSummary &exposure) const
{
    const QStringList lines {
        QStringLiteral("Indice Ombrelis : %1 %  ").arg(exposure.score) + exposure.stars,
        QStringLiteral("Niveau d'exposition : ") + exposure.level,
        QString(),
        QStringLiteral("Domaines analysés : %1").arg(exposure.domains),
        QStringLiteral("Résultats très importants : %1").arg(exposure.high),
        QStringLiteral("Résultats importants : %1").arg(exposure.important),
        QStringLiteral("Pistes RGPD / Contact : %1").arg(exposure.rgpd),
        QStringLiteral("Réseaux sociaux publics : %1").arg(exposure.social),
        QStringLiteral("Annuaires / démarchage / risque téléphone : %1").arg(exposure.risk),
        QStringLiteral("Contacts recensés : %1").arg(exposure.contacts),
    };
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    return text;
}
