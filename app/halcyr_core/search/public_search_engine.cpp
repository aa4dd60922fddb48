#include "search/public_search_engine.h"

#include <algorithm>

QList<SearchResult> PublicSearchEngine::search(const QString &keyword) const
{
    QList<SearchResult> rows;
    int score = 100;
    for (const QueryTemplate &query : builder.build_queries(keyword)) {
        for (const EngineUrl &engine : builder.engine_urls(query.query)) {
            SearchResult row;
            row.title = query.label + QStringLiteral(" — ") + engine.name;
            row.url = engine.url;
            row.snippet = QStringLiteral("Recherche publique : ") + query.query;
            row.source_type = query.source_type;
            row.score = std::max(1, score);
            rows << row;
            --score;
        }
    }
    return rows;
}
