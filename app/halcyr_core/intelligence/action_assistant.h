#pragma once

#include "intelligence/evidence_site.h"
#include "intelligence/ranked_result.h"

#include <QList>
#include <QString>

// Writes the action plan of a search: counts of leads, the sites where the term was seen
// (the removal request to prepare on each), then up to three priority lists of the other
// ranked rows.
class ActionAssistant
{
public:
    QString build_recommendations(const QString &query, const QList<RankedResult> &ranked,
                                  int emails_count, int phones_count, int addresses_count,
                                  const QList<EvidenceSite> &evidence_sites = {}) const;

    // "🧹 Préparer la demande RGPD"
    static const QString REQUEST_STEP;
    // "- {domain} — {page} — {recipient, or "aucun e-mail collecté"}"
    static QString evidence_line(const EvidenceSite &site);
};
