#pragma once

#include "intelligence/exposure_summary.h"
#include "intelligence/ranked_result.h"

#include <QList>
#include <QString>

// Writes the scan brief: the exposure index, counts, the first ranked domains and a fixed
// action plan.
class CoreAI
{
public:
    QString build_scan_brief(const QString &query, const ExposureSummary &exposure,
                             const QList<RankedResult> &ranked, int emails, int phones,
                             int addresses) const;
};
