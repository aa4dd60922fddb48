#pragma once

#include "search/search_result.h"

#include <QList>
#include <QString>

// Prepares the rows of a search for display and scanning: drops duplicates, then sets
// each kept row's flag text and domain.
class CoreSearch
{
public:
    // memory_domain_from_url: network location with every lower-case "www." removed, then
    // lower-cased; "" when the URL cannot be parsed.
    QString normalize_domain(const QString &url) const;

    // The first occurrence wins; rows keep their order.
    QList<SearchResult> deduplicate_results(const QList<SearchResult> &results) const;

    // Sets `flags` and `domain` of the row and returns it.
    SearchResult &enrich_result(SearchResult &result) const;

    QList<SearchResult> prepare_results(const QList<SearchResult> &results) const;
};
