/*
 * Checks the French brief that CoreAI builds from a query, an exposure summary, a ranking and
 * three contact totals. Two tests compare the complete text, with an empty ranking and with the
 * shared six records; the third looks at where the domain list ends. The exposure summary is made
 * by hand, so these tests do not depend on how an index is computed.
 */
#include "intelligence/core_ai.h"

#include "ranked_fixtures.h"

#include <QtTest>

class TestCoreAI : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void empty_ranking();
    void six_scores();
    void lists_the_first_seven();
};

namespace {

// Fixed ending of the brief, the same with or without results. It has no final line break, so the
// brief must not have one either.
const QString ACTION_PLAN = QStringLiteral(
    "PLAN D'ACTION RECOMMANDÉ :\n"
    "1. Ouvrir les domaines avec RGPD, Privacy, DPO ou Contact.\n"
    "2. Préparer les demandes RGPD pour ces domaines.\n"
    "3. Vérifier les pistes annuaires/démarchage si la recherche concerne un téléphone.\n"
    "4. Utiliser Bloctel si la recherche concerne des appels commerciaux.\n"
    "5. Relancer les domaines sans réponse après délai raisonnable.");

// The three values are not checked against each other; the brief prints them as they are, so the
// caller picks a level and stars that suit the score.
ExposureSummary exposure(int score, const QString &level, const QString &stars)
{
    ExposureSummary summary;
    summary.score = score;
    summary.level = level;
    summary.stars = stars;
    return summary;
}

} // namespace

void TestCoreAI::empty_ranking()
{
    // An empty ranking keeps the domain heading and puts one placeholder entry below it, so the
    // section is not left blank.
    const QString brief = CoreAI().build_scan_brief(
        {}, exposure(0, QStringLiteral("TRÈS FAIBLE"), QStringLiteral("★☆☆☆☆")), {}, 0, 0, 0);

    QCOMPARE(brief,
             QStringLiteral("ANALYSE CORE AI — OMBRELIS\n"
                            "\n"
                            "Recherche : \n"
                            "\n"
                            "Indice Ombrelis : 0 % — TRÈS FAIBLE ★☆☆☆☆\n"
                            "\n"
                            "Résultats très importants : 0\n"
                            "Domaines exploitables RGPD/contact : 0\n"
                            "Contacts disponibles : 0 email(s), 0 téléphone(s), 0 "
                            "adresse(s).\n"
                            "\n"
                            "DOMAINES À TRAITER EN PRIORITÉ :\n"
                            "- Aucun domaine prioritaire pour l'instant.\n"
                            "\n")
                 + ACTION_PLAN);
}

void TestCoreAI::six_scores()
{
    const QString brief
        = CoreAI().build_scan_brief(QStringLiteral("Jean Dupont"),
                                    exposure(82, QStringLiteral("ÉLEVÉ"), QStringLiteral("★★★★★")),
                                    ranked_fixtures::six_scores(), 3, 2, 1);

    // Two results are counted as very important, those at 80 and 75 whose level is "TRÈS
    // IMPORTANT". This is stricter than the priority count of ActionAssistant, which gives 6 for
    // the same records. The three GDPR or contact domains are mairie-exemple.fr, Blog.fr and
    // asso.fr. All six records are listed, since the limit here is seven.
    QCOMPARE(
        brief,
        QStringLiteral("ANALYSE CORE AI — OMBRELIS\n"
                       "\n"
                       "Recherche : Jean Dupont\n"
                       "\n"
                       "Indice Ombrelis : 82 % — ÉLEVÉ ★★★★★\n"
                       "\n"
                       "Résultats très importants : 2\n"
                       "Domaines exploitables RGPD/contact : 3\n"
                       "Contacts disponibles : 3 email(s), 2 téléphone(s), 1 adresse(s).\n"
                       "\n"
                       "DOMAINES À TRAITER EN PRIORITÉ :\n"
                       "- mairie-exemple.fr — ★★★★★ — TRÈS IMPORTANT — contient dupont, "
                       "contact/mentions légales possible\n"
                       "- annuaire-exemple.fr — ★★★★★ — TRÈS IMPORTANT — contient dupont, annuaire "
                       "public\n"
                       "- google.com — ★★★★☆ — IMPORTANT — contient dupont, réseau social public\n"
                       "- Blog.fr — ★★★★☆ — IMPORTANT — page RGPD/privacy possible\n"
                       "- forum.fr — ★★★★☆ — IMPORTANT — contient dupont, piste démarchage/spam\n"
                       "- asso.fr — ★★★★☆ — IMPORTANT — contient dupont, document public\n"
                       "\n")
            + ACTION_PLAN);
}

void TestCoreAI::lists_the_first_seven()
{
    QList<RankedResult> results;
    for (int i = 1; i <= 9; ++i) {
        // A score of 0 and the lowest level do not keep a record off the list: it takes the first
        // records in the order given, without filtering by score.
        results << ranked_fixtures::ranked(0, QStringLiteral("site%1.fr").arg(i),
                                           QStringLiteral("https://site%1.fr").arg(i),
                                           QStringLiteral("aucune raison forte détectée"),
                                           QStringLiteral("FAIBLE"), QStringLiteral("★☆☆☆☆"));
    }

    const ExposureSummary low = exposure(0, QStringLiteral("TRÈS FAIBLE"), QStringLiteral("★☆☆☆☆"));
    const QStringList lines = CoreAI().build_scan_brief({}, low, results, 0, 0, 0).split(u'\n');

    // If the heading were missing, indexOf() would return -1 and the next check would read the
    // title line, so the test would fail there without an index out of range.
    const qsizetype heading = lines.indexOf(QStringLiteral("DOMAINES À TRAITER EN PRIORITÉ :"));
    QCOMPARE(lines.at(heading + 1),
             QStringLiteral("- site1.fr — ★☆☆☆☆ — FAIBLE — aucune raison forte détectée"));
    QCOMPARE(lines.at(heading + 7),
             QStringLiteral("- site7.fr — ★☆☆☆☆ — FAIBLE — aucune raison forte détectée"));
    // The blank line right after the seventh entry proves that site8.fr and site9.fr are left out.
    QCOMPARE(lines.at(heading + 8), QString());
}

QTEST_GUILESS_MAIN(TestCoreAI)
#include "test_core_ai.moc"
