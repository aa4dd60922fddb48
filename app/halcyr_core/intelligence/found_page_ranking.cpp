#include "intelligence/found_page_ranking.h"

#include <algorithm>

const QString FoundPageRanking::EVIDENCE_MARK = QStringLiteral("🎯");
const QString FoundPageRanking::NOTHING_READ
    = QStringLiteral("Aucune page lue : rien à classer pour l'instant.");

QList<RankedResult> FoundPageRanking::rank(const QString &query, const QList<FoundPage> &pages,
                                           const QSet<QString> &evidence_urls, int limit)
{
    QList<SearchResult> rows;
    for (const FoundPage &page : pages)
        rows.append(
            {page.title, page.url, page.snippet, QStringLiteral("web"), 0, {}, page.domain});
    QList<RankedResult> ranked
        = ScoringEngine().rank_results(query, rows, static_cast<int>(rows.size()));
    for (RankedResult &result : ranked)
        result.evidence = evidence_urls.contains(result.url);
    std::stable_partition(ranked.begin(), ranked.end(),
                          [](const RankedResult &result) { return result.evidence; });
    if (limit < ranked.size())
        ranked.resize(std::max(0, limit));
    return ranked;
}

QString FoundPageRanking::priority_text(const RankedResult &result)
{
    const QString text = result.stars + QLatin1Char(' ') + result.level;
    return result.evidence ? EVIDENCE_MARK + QLatin1Char(' ') + text : text;
}
