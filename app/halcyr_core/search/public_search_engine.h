#pragma once

#include "search/query_builder.h"
#include "search/search_result.h"
#include "sources/api_sources.h"
#include "sources/source_choices.h"

#include <QList>
#include <QString>

// Crosses the query templates of a term with the engines: one result row per template
// and engine, scored by position (100 for the first row, down to 1). With choices, the
// engines switched off give no row, and each API source of `sources` then gives one row
// per template, in the templates' order, after the engines' rows ("{label} — {source}",
// its request URL without the key); the scores go on decreasing.
class PublicSearchEngine
{
public:
    QueryBuilder builder;

    QList<SearchResult> search(const QString &keyword) const;
    QList<SearchResult> search(const QString &keyword, const SourceChoices &choices,
                               const ApiSources &sources) const;
};
