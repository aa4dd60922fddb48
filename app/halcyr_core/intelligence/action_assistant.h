#pragma once

#include "intelligence/ranked_result.h"

#include <QList>
#include <QString>

// Writes the action plan of a search: counts of leads and up to three priority lists.
class ActionAssistant
{
public:
    QString build_recommendations(const QString &query, const QList<RankedResult> &ranked,
                                  int emails_count, int phones_count, int addresses_count) const;
};
