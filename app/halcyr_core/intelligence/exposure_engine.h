#pragma once

#include "intelligence/exposure_summary.h"
#include "intelligence/ranked_result.h"

#include <QList>
#include <QString>

// Sums up how exposed the searched identifier is, from the ranked results and the
// numbers of collected contacts and analysed domains.
class ExposureEngine
{
public:
    ExposureSummary compute(const QList<RankedResult> &ranked, int emails_count, int phones_count,
                            int addresses_count, int domains_count) const;

    // Ten lines, each ended by a line break.
    QString format_summary(const ExposureSummary &exposure) const;
};
