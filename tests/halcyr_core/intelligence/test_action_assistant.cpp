#include "intelligence/action_assistant.h"

#include "ranked_fixtures.h"

#include <QtTest>

using ranked_fixtures::ranked;

class TestActionAssistant : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void empty_ranking();
    void six_scores();
    void lead_counts_data();
    void lead_counts();
    void lists_stop_at_five();
    void evidence_sites_come_first();
};

namespace {

const QString ADVICE = QStringLiteral(
    "Conseil : commence par les domaines qui possèdent une page RGPD, DPO, contact ou mentions "
    "légales, car ce sont les plus faciles à traiter.");

} // namespace

void TestActionAssistant::empty_ranking()
{
    const QString report = ActionAssistant().build_recommendations({}, {}, 0, 0, 0);

    QCOMPARE(report,
             QStringLiteral("ASSISTANT OMBRELIS — PLAN D'ACTION\n"
                            "\n"
                            "Recherche analysée : \n"
                            "\n"
                            "Résultats prioritaires : 0\n"
                            "Pistes RGPD / Privacy / Contact : 0\n"
                            "Pistes réseaux sociaux publics : 0\n"
                            "Pistes annuaires / démarchage : 0\n"
                            "Contacts recensés : 0 emails, 0 téléphones, 0 adresses\n"
                            "\n"
                            "Priorité 1 : aucun domaine très important détecté pour l'instant.\n"
                            "\n"
                            "Priorité 2 : aucune piste RGPD/contact forte détectée.\n"
                            "\n"
                            "Priorité 3 : aucune piste annuaire/démarchage forte détectée.\n"
                            "\n")
                 + ADVICE);
}

void TestActionAssistant::six_scores()
{
    const QString report = ActionAssistant().build_recommendations(
        QStringLiteral("Jean Dupont"), ranked_fixtures::six_scores(), 3, 2, 1);

    QCOMPARE(
        report,
        QStringLiteral("ASSISTANT OMBRELIS — PLAN D'ACTION\n"
                       "\n"
                       "Recherche analysée : Jean Dupont\n"
                       "\n"
                       "Résultats prioritaires : 6\n"
                       "Pistes RGPD / Privacy / Contact : 3\n"
                       "Pistes réseaux sociaux publics : 1\n"
                       "Pistes annuaires / démarchage : 2\n"
                       "Contacts recensés : 3 emails, 2 téléphones, 1 adresses\n"
                       "\n"
                       "Priorité 1 : traiter les domaines très importants.\n"
                       "- mairie-exemple.fr — ★★★★★ — contient dupont, contact/mentions légales "
                       "possible\n"
                       "- annuaire-exemple.fr — ★★★★★ — contient dupont, annuaire public\n"
                       "- google.com — ★★★★☆ — contient dupont, réseau social public\n"
                       "- Blog.fr — ★★★★☆ — page RGPD/privacy possible\n"
                       "- forum.fr — ★★★★☆ — contient dupont, piste démarchage/spam\n"
                       "\n"
                       "Priorité 2 : préparer les demandes RGPD sur les domaines ayant "
                       "contact/privacy/DPO.\n"
                       "- mairie-exemple.fr — https://www.mairie-exemple.fr/contact\n"
                       "- Blog.fr — https://Blog.fr/Privacy\n"
                       "- asso.fr — https://asso.fr/mentions\n"
                       "\n"
                       "Priorité 3 : vérifier les annuaires ou pistes de démarchage.\n"
                       "- annuaire-exemple.fr\n"
                       "- forum.fr\n"
                       "\n")
            + ADVICE);
}

void TestActionAssistant::lead_counts_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reasons");
    QTest::addColumn<QList<int>>("counts"); // priority, GDPR, social, directory

    QTest::newRow("score 50 is a priority") << 50 << "https://site.fr"
                                            << "" << QList<int> {1, 0, 0, 0};
    QTest::newRow("score 49 is not") << 49 << "https://site.fr"
                                     << "" << QList<int> {0, 0, 0, 0};
    QTest::newRow("contact reasons are a GDPR lead")
        << 18 << "https://site.fr"
        << "contact/mentions légales possible" << QList<int> {0, 1, 0, 0};
    QTest::newRow("upper-case URL is a GDPR lead") << 0 << "https://SITE.fr/RGPD"
                                                   << "" << QList<int> {0, 1, 0, 0};
    QTest::newRow("directory from the URL alone") << 0 << "https://annuaire.fr/x"
                                                  << "" << QList<int> {0, 0, 0, 1};
    QTest::newRow("arnaque is no directory lead") << 0 << "https://arnaque.fr"
                                                  << "" << QList<int> {0, 0, 0, 0};
    QTest::newRow("social query URL")
        << 16 << "https://www.bing.com/search?q=site%3ALinkedIn.com+dupont"
        << "" << QList<int> {0, 0, 1, 0};
    QTest::newRow("x network URL") << 16 << "https://x.com/dupont"
                                   << "" << QList<int> {0, 0, 1, 0};
    QTest::newRow("social reasons alone are no social lead")
        << 16 << "https://site.fr"
        << "réseau social public" << QList<int> {0, 0, 0, 0};
}

void TestActionAssistant::lead_counts()
{
    QFETCH(int, score);
    QFETCH(QString, url);
    QFETCH(QString, reasons);
    QFETCH(QList<int>, counts);

    const QStringList lines = ActionAssistant()
                                  .build_recommendations(QStringLiteral("dupont"),
                                                         {ranked(score, {}, url, reasons)}, 0, 0, 0)
                                  .split(u'\n');

    QList<int> actual;
    for (int i = 4; i < 8; ++i)
        actual << lines.at(i).section(u' ', -1).toInt();
    QCOMPARE(actual, counts);
}

void TestActionAssistant::lists_stop_at_five()
{
    QList<RankedResult> results;
    for (int i = 1; i <= 7; ++i) {
        results << ranked(60, QStringLiteral("site%1.fr").arg(i),
                          QStringLiteral("https://site%1.fr/annuaire").arg(i),
                          QStringLiteral("contact/mentions légales possible"),
                          QStringLiteral("IMPORTANT"), QStringLiteral("★★★★☆"));
    }

    const QStringList lines
        = ActionAssistant().build_recommendations({}, results, 0, 0, 0).split(u'\n');

    QCOMPARE(lines.size(), 32);
    QCOMPARE(lines.at(4), QStringLiteral("Résultats prioritaires : 7"));
    QCOMPARE(lines.at(15),
             QStringLiteral("- site5.fr — ★★★★☆ — contact/mentions légales possible"));
    QCOMPARE(lines.at(16), QString());
    QCOMPARE(lines.at(22), QStringLiteral("- site5.fr — https://site5.fr/annuaire"));
    QCOMPARE(lines.at(23), QString());
    QCOMPARE(lines.at(29), QStringLiteral("- site5.fr"));
    QCOMPARE(lines.at(30), QString());
    QCOMPARE(lines.at(31), ADVICE);
}

void TestActionAssistant::evidence_sites_come_first()
{
    const QList<EvidenceSite> sites = {
        {QStringLiteral("annuaire-exemple.fr"), QStringLiteral("https://annuaire-exemple.fr/f/1"),
         QStringLiteral("dpo@annuaire-exemple.fr")},
        {QStringLiteral("forum.fr"), QStringLiteral("https://forum.fr/t/42"), QString()},
    };
    const QStringList lines
        = ActionAssistant()
              .build_recommendations(QStringLiteral("Camille"), ranked_fixtures::six_scores(), 1, 0,
                                     0, sites)
              .split(u'\n');
    const qsizetype step = lines.indexOf(QStringLiteral(
        "Étape 1 : 🧹 Préparer la demande RGPD — sites où votre identifiant apparaît."));
    QVERIFY(step > 0);
    QCOMPARE(lines.mid(step + 1, 3),
             (QStringList {QStringLiteral("- annuaire-exemple.fr — https://annuaire-exemple.fr/f/1 "
                                          "— dpo@annuaire-exemple.fr"),
                           QStringLiteral("- forum.fr — https://forum.fr/t/42 — aucun e-mail "
                                          "collecté"),
                           QString()}));
    QVERIFY(step
            < lines.indexOf(QStringLiteral("Priorité 1 : traiter les domaines très importants.")));
    // A site with its step above is not listed again below it.
    QCOMPARE(lines.mid(step + 4).filter(QStringLiteral("annuaire-exemple.fr")), QStringList());
    QCOMPARE(lines.mid(step + 4).filter(QStringLiteral("forum.fr")), QStringList());
}

QTEST_GUILESS_MAIN(TestActionAssistant)
#include "test_action_assistant.moc"
