#pragma once

#include "intelligence/evidence_site.h"
#include "intelligence/exposure_summary.h"
#include "intelligence/ranked_result.h"

#include <QList>
#include <QString>

// Writes the scan brief: the exposure index, counts, the sites where the term was seen
// (marked "🎯"), then the first other ranked domains, and a fixed action plan.
class CoreAI
{
public:
    QString build_scan_brief(const QString &query, const ExposureSummary &exposure,
                             const QList<RankedResult> &ranked, int emails, int phones,
                             int addresses, const QList<EvidenceSite> &evidence_sites = {}) const;
};
