#pragma once

#include "search/query_template.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Turns a search term into public search-engine queries: classifies the term, derives
// the written forms of a French phone number and builds the query templates and the
// engine URLs of one query.
class QueryBuilder
{
public:
    static const QRegularExpression EMAIL_RE;
    static const QRegularExpression PHONE_RE;

    // "email", "phone" or "keyword"; an e-mail address anywhere in the term wins.
    QString classify_input(const QString &keyword) const;

    // Distinct, non-empty, in ascending code-point order.
    QStringList phone_variants(const QString &keyword) const;

    // Empty when the trimmed term is empty.
    QList<QueryTemplate> build_queries(const QString &keyword) const;

    // One entry per engine, in a fixed engine order.
    QList<EngineUrl> engine_urls(const QString &query) const;
};
