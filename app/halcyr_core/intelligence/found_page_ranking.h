#pragma once

#include "database/found_page.h"
#include "intelligence/ranked_result.h"
#include "intelligence/scoring_engine.h"

#include <QList>
#include <QSet>
#include <QString>

// The pages a search's scan found, ranked as the result rows are: each scored on its own URL,
// title and snippet, the pages where the term was seen first (RankedResult::evidence), then
// by score; equal pages keep the order they were found in.
class FoundPageRanking
{
public:
    // "🎯", before the level of a page where the term was seen.
    static const QString EVIDENCE_MARK;
    // What the ranking says when the scan found no page.
    static const QString NOTHING_READ;

    static QList<RankedResult> rank(const QString &query, const QList<FoundPage> &pages,
                                    const QSet<QString> &evidence_urls,
                                    int limit = ScoringEngine::DEFAULT_LIMIT);
    // "🎯 {stars} {level}" for a page with evidence, "{stars} {level}" otherwise.
    static QString priority_text(const RankedResult &result);
};
