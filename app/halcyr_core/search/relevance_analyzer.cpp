#include "search/relevance_analyzer.h"

#include "config.h"
#include "text/contains_any.h"
#include "text/url_head.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

struct KeywordGroup
{
    QStringList keywords;
    int points;
};

const QList<KeywordGroup> &keyword_groups()
{
    static const QList<KeywordGroup> groups = {
        {{QStringLiteral("rgpd"), QStringLiteral("dpo"), QStringLiteral("privacy"),
          QStringLiteral("confidentialite"), QStringLiteral("confidentialité"),
          QStringLiteral("mentions"), QStringLiteral("contact")},
         25},
        {{QStringLiteral("facebook"), QStringLiteral("linkedin"), QStringLiteral("instagram"),
          QStringLiteral("tiktok"), QStringLiteral("twitter"), X_DOMAIN},
         20},
        {{QStringLiteral("annuaire"), QStringLiteral("spam"), QStringLiteral("arnaque"),
          QStringLiteral("démarchage"), QStringLiteral("demarchage"),
          QStringLiteral("appel indésirable")},
         20},
        {{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("xls")}, 10},
    };
    return groups;
}

struct Level
{
    int threshold;
    QString stars;
    QString label;
};

const Level &level_for(int score)
{
    static const QList<Level> levels = {
        {60, QStringLiteral("★★★★★"), QStringLiteral("très pertinent")},
        {40, QStringLiteral("★★★★☆"), QStringLiteral("pertinent")},
        {25, QStringLiteral("★★★☆☆"), QStringLiteral("à vérifier")},
        {10, QStringLiteral("★★☆☆☆"), QStringLiteral("faible intérêt")},
        {0, QStringLiteral("★☆☆☆☆"), QStringLiteral("faible")},
    };
    for (const Level &level : levels) {
        if (score >= level.threshold)
            return level;
    }
    return levels.last();
}

} // namespace

QSet<QString> RelevanceAnalyzer::tokens(const QString &query) const
{
    static const QRegularExpression token_re(QStringLiteral("[a-z0-9@.+\\-]{3,}"));
    QSet<QString> found;
    QRegularExpressionMatchIterator it = token_re.globalMatch(query.toLower());
    while (it.hasNext())
        found.insert(it.next().captured());
    return found;
}

RelevanceAnalysis RelevanceAnalyzer::score_url(const QString &query, const QString &title,
                                               const QString &url, const QString &snippet) const
{
    const QString text = (title + QLatin1Char(' ') + url + QLatin1Char(' ') + snippet).toLower();

    int score = 0;
    for (const QString &token : tokens(query)) {
        if (text.contains(token))
            score += 15;
    }
    for (const KeywordGroup &group : keyword_groups()) {
        if (contains_any(text, group.keywords))
            score += group.points;
    }

    const std::optional<QString> location = checked_network_location(url);
    if (!location)
        throw RelevanceError("URL illisible : " + url.toStdString());
    QString domain = QString(*location).remove(QStringLiteral("www."));
    if (domain.isEmpty())
        domain = QStringLiteral("inconnu");

    const Level &level = level_for(score);
    return RelevanceAnalysis {score, level.stars, level.label, domain, title, url};
}

QList<RelevanceAnalysis> RelevanceAnalyzer::analyze_rows(const QString &query,
                                                         const QList<SearchResult> &rows,
                                                         int limit) const
{
    QList<RelevanceAnalysis> analyses;
    for (const SearchResult &row : rows)
        analyses << score_url(query, row.title, row.url, row.snippet);
    std::stable_sort(
        analyses.begin(), analyses.end(),
        [](const RelevanceAnalysis &a, const RelevanceAnalysis &b) { return a.score > b.score; });
    return analyses.mid(0, std::max(0, limit));
}

QString RelevanceAnalyzer::format_report(const QList<RelevanceAnalysis> &analyses) const
{
    if (analyses.isEmpty())
        return QStringLiteral("Aucune piste pertinente analysée pour l'instant.");

    QStringList lines;
    for (const RelevanceAnalysis &analysis : analyses) {
        lines << analysis.stars + QLatin1Char(' ') + analysis.label.toUpper()
                + QStringLiteral(" — ") + analysis.domain
              << QStringLiteral("Score : ") + QString::number(analysis.score)
              << QStringLiteral("Titre : ") + analysis.title
              << QStringLiteral("URL : ") + analysis.url << QString();
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}
