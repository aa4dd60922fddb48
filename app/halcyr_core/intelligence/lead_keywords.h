#pragma once

#include "intelligence/ranked_result.h"

#include <QString>
#include <QStringList>

// Keyword sets shared by the scoring engine and the reports, tested with contains_any
// on lower-cased text.
namespace lead_keywords {

// "rgpd", "privacy", "dpo", "contact", "mentions".
const QStringList &gdpr_contact();
// "facebook", "linkedin", "instagram", "tiktok" and the X network's domain.
const QStringList &social_networks();
// "annuaire", "spam", "démarchage", "demarchage".
const QStringList &directories();
// The directory set and "arnaque".
const QStringList &risk();

// The record's reasons lower-cased, immediately followed by its URL lower-cased.
QString lead_text(const RankedResult &result);

} // namespace lead_keywords
