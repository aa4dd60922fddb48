#pragma once

#include "search/search_result.h"

#include <QList>
#include <QSet>
#include <QString>

#include <stdexcept>

// Raised when a row cannot be rated (its URL is rejected by the URL parser).
class RelevanceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The relevance rating of one result row.
struct RelevanceAnalysis
{
    int score = 0; // no upper cap
    QString stars;
    QString label;
    QString domain; // network location without "www.", case kept; "inconnu" if none
    QString title;
    QString url;
};

// Rates result rows against the search term with fixed keyword weights, keeps the best
// ones and formats them as a short text report.
class RelevanceAnalyzer
{
public:
    // Distinct runs of at least three of [a-z0-9@.+-] in the lower-cased query.
    QSet<QString> tokens(const QString &query) const;

    // Throws RelevanceError when the URL cannot be parsed.
    RelevanceAnalysis score_url(const QString &query, const QString &title, const QString &url,
                                const QString &snippet) const;

    // Highest score first, equal scores in input order; at most `limit` records.
    QList<RelevanceAnalysis> analyze_rows(const QString &query, const QList<SearchResult> &rows,
                                          int limit = 15) const;

    QString format_report(const QList<RelevanceAnalysis> &analyses) const;
};
