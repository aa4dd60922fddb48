#include "search/core_search.h"

#include "config.h"
#include "text/contains_any.h"
#include "text/url_domain.h"

#include <QSet>
#include <QStringList>

namespace {

struct Flag
{
    QString name;
    QStringList keywords;
};

const QList<Flag> &flag_table()
{
    static const QList<Flag> table = {
        {QStringLiteral("CONTACT"),
         {QStringLiteral("contact"), QStringLiteral("contactez"), QStringLiteral("support")}},
        {QStringLiteral("RGPD/PRIVACY"),
         {QStringLiteral("rgpd"), QStringLiteral("dpo"), QStringLiteral("privacy"),
          QStringLiteral("confidentialite"), QStringLiteral("confidentialité")}},
        {QStringLiteral("MENTIONS"),
         {QStringLiteral("mentions légales"), QStringLiteral("mentions-legales"),
          QStringLiteral("legal")}},
        {QStringLiteral("SOCIAL"),
         {QStringLiteral("facebook"), QStringLiteral("linkedin"), QStringLiteral("instagram"),
          QStringLiteral("tiktok"), X_DOMAIN}},
        {QStringLiteral("RISQUE/TÉLÉPHONE"),
         {QStringLiteral("annuaire"), QStringLiteral("pages jaunes"), QStringLiteral("spam"),
          QStringLiteral("démarchage"), QStringLiteral("arnaque")}},
        {QStringLiteral("DOCUMENT"),
         {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("xls"),
          QStringLiteral("filetype")}},
    };
    return table;
}

// Types whose rows are kept even when another row already has their domain, type and
// title: each of their rows is a distinct lead.
bool exempt_from_key_rule(const QString &source_type)
{
    return source_type == QLatin1String("phone") || source_type == QLatin1String("social")
        || source_type == QLatin1String("privacy");
}

} // namespace

QString CoreSearch::normalize_domain(const QString &url) const
{
    return memory_domain_from_url(url);
}

QList<SearchResult> CoreSearch::deduplicate_results(const QList<SearchResult> &results) const
{
    QSet<QString> seen_urls;
    QSet<QStringList> seen_keys;
    QList<SearchResult> kept;
    for (const SearchResult &row : results) {
        if (seen_urls.contains(row.url))
            continue;
        const QStringList key = {normalize_domain(row.url), row.source_type, row.title};
        if (seen_keys.contains(key) && !exempt_from_key_rule(row.source_type))
            continue;
        seen_urls.insert(row.url);
        seen_keys.insert(key);
        kept << row;
    }
    return kept;
}

SearchResult &CoreSearch::enrich_result(SearchResult &result) const
{
    const QString text
        = (result.title + QLatin1Char(' ') + result.url + QLatin1Char(' ') + result.snippet)
              .toLower();
    QStringList raised;
    for (const Flag &flag : flag_table()) {
        if (contains_any(text, flag.keywords))
            raised << flag.name;
    }
    result.flags
        = raised.isEmpty() ? QStringLiteral("STANDARD") : raised.join(QStringLiteral(", "));
    result.domain = normalize_domain(result.url);
    return result;
}

QList<SearchResult> CoreSearch::prepare_results(const QList<SearchResult> &results) const
{
    QList<SearchResult> prepared = deduplicate_results(results);
    for (SearchResult &row : prepared)
        enrich_result(row);
    return prepared;
}
