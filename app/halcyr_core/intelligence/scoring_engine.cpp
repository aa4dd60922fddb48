#include "intelligence/scoring_engine.h"

#include "intelligence/lead_keywords.h"
#include "intelligence/star_rating.h"
#include "text/contains_any.h"
#include "text/url_head.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int MAX_SCORE = 100;
constexpr int TOKEN_POINTS = 12;
constexpr qsizetype MIN_TOKEN_LENGTH = 3;

struct Check
{
    QStringList keywords;
    int points;
    QString reason;
};

const QList<Check> &checks()
{
    static const QList<Check> table {
        {{QStringLiteral("rgpd"), QStringLiteral("privacy"), QStringLiteral("confidentialite"),
          QStringLiteral("confidentialité")},
         25,
         QStringLiteral("page RGPD/privacy possible")},
        {{QStringLiteral("dpo")}, 20, QStringLiteral("DPO possible")},
        {{QStringLiteral("contact"), QStringLiteral("mentions")},
         18,
         QStringLiteral("contact/mentions légales possible")},
        {lead_keywords::social_networks(), 16, QStringLiteral("réseau social public")},
        {{QStringLiteral("annuaire"), QStringLiteral("pages jaunes"),
          QStringLiteral("pages blanches")},
         15,
         QStringLiteral("annuaire public")},
        {{QStringLiteral("spam"), QStringLiteral("arnaque"), QStringLiteral("démarchage"),
          QStringLiteral("demarchage")},
         18,
         QStringLiteral("piste démarchage/spam")},
        {{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("xls")},
         10,
         QStringLiteral("document public")},
        {{QStringLiteral("web.archive"), QStringLiteral("archive")},
         10,
         QStringLiteral("archive web")},
    };
    return table;
}

const RatingBand &band_for(int score)
{
    static const QList<RatingBand> bands {
        {75, QStringLiteral("TRÈS IMPORTANT"), 5}, {50, QStringLiteral("IMPORTANT"), 4},
        {30, QStringLiteral("À VÉRIFIER"), 3},     {15, QStringLiteral("SECONDAIRE"), 2},
        {0, QStringLiteral("FAIBLE"), 1},
    };
    return ::band_for(score, bands);
}

qsizetype code_point_count(const QString &text)
{
    return text.size()
        - std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
}

QStringList query_tokens(const QString &query)
{
    static const QRegularExpression white_space(QStringLiteral("\\s+"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    return query.toLower().remove(u'"').split(white_space, Qt::SkipEmptyParts);
}

// Network location with every "www." removed, letter case kept; empty when the URL cannot
// be parsed, so that one odd row never stops a report.
QString domain_of(const QString &url)
{
    QString domain = checked_network_location(url).value_or(QString());
    return domain.remove(QStringLiteral("www."));
}

QString reasons_text(const QStringList &reasons)
{
    if (reasons.isEmpty())
        return QStringLiteral("aucune raison forte détectée");
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &reason : reasons) {
        if (!seen.contains(reason)) {
            seen.insert(reason);
            distinct << reason;
        }
    }
    return distinct.join(QStringLiteral(", "));
}

} // namespace

RankedResult ScoringEngine::explain_result(const QString &query, const SearchResult &result) const
{
    return explain(query_tokens(query), result);
}

RankedResult ScoringEngine::explain(const QStringList &tokens, const SearchResult &result)
{
    const QString text = (result.url + u' ' + result.title + u' ' + result.snippet).toLower();
    int score = 0;
    QStringList reasons;

    for (const QString &token : tokens) {
        if (code_point_count(token) >= MIN_TOKEN_LENGTH && text.contains(token)) {
            score += TOKEN_POINTS;
            reasons << QStringLiteral("contient ") + token;
        }
    }
    for (const Check &check : checks()) {
        if (contains_any(text, check.keywords)) {
            score += check.points;
            reasons << check.reason;
        }
    }
    score = std::min(score, MAX_SCORE);

    RankedResult ranked;
    ranked.domain = domain_of(result.url);
    ranked.url = result.url;
    ranked.title = result.title;
    ranked.score = score;
    ranked.level = level_for(score);
    ranked.stars = stars_for(score);
    ranked.reasons = reasons_text(reasons);
    return ranked;
}

QList<RankedResult> ScoringEngine::rank_results(const QString &query,
                                                const QList<SearchResult> &results, int limit) const
{
    const QStringList tokens = query_tokens(query);
    QList<RankedResult> ranked;
    ranked.reserve(results.size());
    for (const SearchResult &result : results)
        ranked.append(explain(tokens, result));
    const auto higher_score
        = [](const RankedResult &a, const RankedResult &b) { return a.score > b.score; };
    std::stable_sort(ranked.begin(), ranked.end(), higher_score);
    ranked.resize(std::clamp<qsizetype>(limit, 0, ranked.size()));
    return ranked;
}

QString ScoringEngine::level_for(int score)
{
    return band_for(score).level;
}

QString ScoringEngine::stars_for(int score)
{
    return star_rating(band_for(score).stars);
}
