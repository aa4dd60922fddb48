#pragma once

#include "intelligence/ranked_result.h"
#include "search/search_result.h"

#include <QList>
#include <QString>
#include <QStringList>

// Rates how important each result row is for the person searching, and ranks the rows.
class ScoringEngine
{
public:
    static constexpr int DEFAULT_LIMIT = 50;

    RankedResult explain_result(const QString &query, const SearchResult &result) const;

    // The rows explained and sorted by score, highest first; equal scores keep their input
    // order. At most `limit` records (none for a limit of 0 or less).
    QList<RankedResult> rank_results(const QString &query, const QList<SearchResult> &results,
                                     int limit = DEFAULT_LIMIT) const;

    // Level word and star string of a score.
    static QString level_for(int score);
    static QString stars_for(int score);

private:
    static RankedResult explain(const QStringList &query_tokens, const SearchResult &result);
};
