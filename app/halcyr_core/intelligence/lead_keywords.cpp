#include "intelligence/lead_keywords.h"

#include "config.h"

namespace lead_keywords {

const QStringList &gdpr_contact()
{
    static const QStringList keywords {QStringLiteral("rgpd"), QStringLiteral("privacy"),
                                       QStringLiteral("dpo"), QStringLiteral("contact"),
                                       QStringLiteral("mentions")};
    return keywords;
}

const QStringList &social_networks()
{
    static const QStringList keywords {QStringLiteral("facebook"), QStringLiteral("linkedin"),
                                       QStringLiteral("instagram"), QStringLiteral("tiktok"),
                                       X_DOMAIN};
    return keywords;
}

const QStringList &directories()
{
    static const QStringList keywords {QStringLiteral("annuaire"), QStringLiteral("spam"),
                                       QStringLiteral("démarchage"), QStringLiteral("demarchage")};
    return keywords;
}

const QStringList &risk()
{
    static const QStringList keywords = directories() + QStringList {QStringLiteral("arnaque")};
    return keywords;
}

QString lead_text(const RankedResult &result)
{
    return result.reasons.toLower() + result.url.toLower();
}

} // namespace lead_keywords
