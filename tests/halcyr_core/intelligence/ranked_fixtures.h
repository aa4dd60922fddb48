/*
 * Builds RankedResult values for tests of the code that reports on a ranking. ranked() fills one
 * record from plain arguments, and six_scores() uses it to supply a fixed ranking whose wording
 * appears in the expected reports of several tests.
 */
#pragma once

#include "intelligence/ranked_result.h"

#include <QList>
#include <QString>

namespace ranked_fixtures {

// Nothing is derived here: level and stars are stored as given and stay empty when omitted, so a
// test that needs them to agree with the score must pass matching values.
inline RankedResult ranked(int score, const QString &domain, const QString &url,
                           const QString &reasons, const QString &level = {},
                           const QString &stars = {})
{
    RankedResult result;
    result.domain = domain;
    result.url = url;
    result.score = score;
    result.level = level;
    result.stars = stars;
    result.reasons = reasons;
    return result;
}

// Six records scoring 80, 75, 60, 55, 52 and 51, in ranking order.
inline QList<RankedResult> six_scores()
{
    // The records differ on purpose in what marks them: asso.fr has a telling word in its URL but
    // not in its reasons, forum.fr the reverse, and Blog.fr mixes case. Changing a record, or the
    // order, changes the texts expected by the six_scores() tests of both ActionAssistant and
    // CoreAI.
    return {
        ranked(80, QStringLiteral("mairie-exemple.fr"),
               QStringLiteral("https://www.mairie-exemple.fr/contact"),
               QStringLiteral("contient dupont, contact/mentions légales possible"),
               QStringLiteral("TRÈS IMPORTANT"), QStringLiteral("★★★★★")),
        ranked(75, QStringLiteral("annuaire-exemple.fr"),
               QStringLiteral("https://annuaire-exemple.fr/dupont"),
               QStringLiteral("contient dupont, annuaire public"), QStringLiteral("TRÈS IMPORTANT"),
               QStringLiteral("★★★★★")),
        ranked(60, QStringLiteral("google.com"),
               QStringLiteral("https://www.google.com/search?q=site%3Ax.com+dupont"),
               QStringLiteral("contient dupont, réseau social public"), QStringLiteral("IMPORTANT"),
               QStringLiteral("★★★★☆")),
        ranked(55, QStringLiteral("Blog.fr"), QStringLiteral("https://Blog.fr/Privacy"),
               QStringLiteral("page RGPD/privacy possible"), QStringLiteral("IMPORTANT"),
               QStringLiteral("★★★★☆")),
        ranked(52, QStringLiteral("forum.fr"), QStringLiteral("https://forum.fr/t/42"),
               QStringLiteral("contient dupont, piste démarchage/spam"),
               QStringLiteral("IMPORTANT"), QStringLiteral("★★★★☆")),
        ranked(51, QStringLiteral("asso.fr"), QStringLiteral("https://asso.fr/mentions"),
               QStringLiteral("contient dupont, document public"), QStringLiteral("IMPORTANT"),
               QStringLiteral("★★★★☆")),
    };
}

} // namespace ranked_fixtures
