#pragma once

#include "search/query_builder.h"
#include "search/search_result.h"

#include <QList>
#include <QString>

// Crosses the query templates of a term with the engines: one result row per template
// and engine, scored by position (100 for the first row, down to 1).
class PublicSearchEngine
{
public:
    QueryBuilder builder;

    QList<SearchResult> search(const QString &keyword) const;
};
