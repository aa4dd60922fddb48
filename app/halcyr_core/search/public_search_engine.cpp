#include "search/public_search_engine.h"

#include <algorithm>

QList<SearchResult> PublicSearchEngine::search(const QString &keyword) const
{
    return search(keyword, SourceChoices(), ApiSources());
}

QList<SearchResult> PublicSearchEngine::search(const QString &keyword, const SourceChoices &choices,
                                               const ApiSources &sources) const
{
    QList<SearchResult> rows;
    int score = 100;
    const auto add = [&](const QueryTemplate &query, const QString &source, const QString &url) {
        SearchResult row;
        row.title = query.label + QStringLiteral(" — ") + source;
        row.url = url;
        row.snippet = QStringLiteral("Recherche publique : ") + query.query;
        row.source_type = query.source_type;
        row.score = std::max(1, score);
        rows << row;
        --score;
    };
    const QList<QueryTemplate> queries = builder.build_queries(keyword);
    for (const QueryTemplate &query : queries) {
        for (const EngineUrl &engine : builder.engine_urls(query.query)) {
            if (choices.engine_on(engine.name))
                add(query, engine.name, engine.url);
        }
    }
    for (const auto &source : sources.all()) {
        for (const QueryTemplate &query : queries)
            add(query, source->name(), source->row_url(query.query));
    }
    return rows;
}
