#pragma once

#include "intelligence/ranked_result.h"

#include <QString>
#include <QStringList>

// Keyword sets shared by the scoring engine and the reports. Every test is a substring
// test on lower-cased text.
namespace lead_keywords {

// "rgpd", "privacy", "dpo", "contact", "mentions".
const QStringList &gdpr_contact();
// "facebook", "linkedin", "instagram", "tiktok" and the X network's domain.
const QStringList &social_networks();
// "annuaire", "spam", "démarchage", "demarchage".
const QStringList &directories();
// The directory set and "arnaque".
const QStringList &risk();

bool contains_any(const QString &lower_text, const QStringList &keywords);

// The record's reasons lower-cased, immediately followed by its URL lower-cased.
QString lead_text(const RankedResult &result);

} // namespace lead_keywords
