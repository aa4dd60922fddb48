#pragma once

#include <QString>

// One result row: a ready-made public search-engine query. The first five fields are
// set by the search, `flags` and `domain` by the result preparation.
struct SearchResult
{
    QString title;
    QString url;
    QString snippet;
    QString source_type;
    int score = 0;
    QString flags;
    QString domain;
};
