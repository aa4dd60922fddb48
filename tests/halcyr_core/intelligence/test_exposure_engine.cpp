/*
 * Checks how ranked results and contact counts become an exposure score, a level, a star rating
 * and a printed summary. One table-driven test feeds compute() small inputs that isolate a single
 * weight, cap or level threshold, and two further tests pass the computed summary on to
 * format_summary() and compare the whole text. Taken together, the rows fix the weights: 8 per
 * high result, 5 per important one, 4 per e-mail, phone or risk hit, 3 per address or social hit,
 * and 1 per domain up to 20.
 */
#include "intelligence/exposure_engine.h"

#include "ranked_fixtures.h"

#include <QtTest>

// Lets QList<RankedResult> travel through the QVariant-based test table. It has to stand at global
// scope and before the first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(RankedResult)

using ranked_fixtures::ranked;

class TestExposureEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compute_data();
    void compute();
    void summary_of_nothing();
    void summary_of_the_six_scores();
};

// Score rows come first, then pairs on either side of each level threshold. The shared text "none"
// stands for reasons that trigger no counter, and "zero" for six counters at 0.
void TestExposureEngine::compute_data()
{
    QTest::addColumn<QList<RankedResult>>("results");
    QTest::addColumn<QList<int>>("counts"); // e-mails, phones, addresses, domains
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("stars");
    QTest::addColumn<QList<int>>("counters"); // high, important, social, rgpd, risk, contacts

    const QString none = QStringLiteral("aucune raison forte détectée");
    const QList<int> zero {0, 0, 0, 0, 0, 0};

    QTest::newRow("nothing") << QList<RankedResult>() << QList<int> {0, 0, 0, 0} << 0
                             << "TRÈS FAIBLE"
                             << "★☆☆☆☆" << zero;
    // Thirty domains add 20 points, not 30. The cap affects only the score, since compute()
    // expects the summary's domain count to stay at 30.
    QTest::newRow("domain term capped at 20")
        << QList<RankedResult>() << QList<int> {0, 0, 0, 30} << 20 << "FAIBLE"
        << "★★☆☆☆" << zero;
    // 70 is the lowest score that counts as high. Such a result adds 8 points and is not counted
    // as important as well.
    QTest::newRow("score 70 is high") << QList<RankedResult> {ranked(70, {}, {}, none)}
                                      << QList<int> {0, 0, 0, 0} << 8 << "TRÈS FAIBLE"
                                      << "★☆☆☆☆" << QList<int> {1, 0, 0, 0, 0, 0};
    QTest::newRow("score 69 is important") << QList<RankedResult> {ranked(69, {}, {}, none)}
                                           << QList<int> {0, 0, 0, 0} << 5 << "TRÈS FAIBLE"
                                           << "★☆☆☆☆" << QList<int> {0, 1, 0, 0, 0, 0};
    // Adds nothing, whereas the 55 in the "every term" row counts as important.
    QTest::newRow("score 49 is neither") << QList<RankedResult> {ranked(49, {}, {}, none)}
                                         << QList<int> {0, 0, 0, 0} << 0 << "TRÈS FAIBLE"
                                         << "★☆☆☆☆" << zero;
    // The network shows in both the URL and the reasons, yet counts once for 3 points.
    QTest::newRow("social network counted once")
        << QList<RankedResult> {ranked(16, {}, QStringLiteral("https://facebook.com/dupont"),
                                       QStringLiteral("réseau social public"))}
        << QList<int> {0, 0, 0, 0} << 3 << "TRÈS FAIBLE"
        << "★☆☆☆☆" << QList<int> {0, 0, 1, 0, 0, 0};
    // Social hits are decided by the reasons text, so a network address alone leaves the counter
    // at 0.
    QTest::newRow("network in the URL only is not social")
        << QList<RankedResult> {ranked(0, {}, QStringLiteral("https://facebook.com"), none)}
        << QList<int> {0, 0, 0, 0} << 0 << "TRÈS FAIBLE"
        << "★☆☆☆☆" << zero;
    // The upper-case path still matches, so the URL test ignores case. The lead is counted but
    // adds no points.
    QTest::newRow("rgpd lead from the URL, outside the sum")
        << QList<RankedResult> {ranked(0, {}, QStringLiteral("https://site.fr/CONTACT"), none)}
        << QList<int> {0, 0, 0, 0} << 0 << "TRÈS FAIBLE"
        << "★☆☆☆☆" << QList<int> {0, 0, 0, 1, 0, 0};
    // Two risk words in one reason still make one hit, worth 4 points. The result's own score of
    // 18 is too low to add any.
    QTest::newRow("risk from the reasons") << QList<RankedResult> {ranked(
        18, {}, QStringLiteral("https://site.fr"), QStringLiteral("piste démarchage/spam"))}
                                           << QList<int> {0, 0, 0, 0} << 4 << "TRÈS FAIBLE"
                                           << "★☆☆☆☆" << QList<int> {0, 0, 0, 0, 1, 0};
    QTest::newRow("risk from the URL")
        << QList<RankedResult> {ranked(0, {}, QStringLiteral("https://arnaque.fr"), none)}
        << QList<int> {0, 0, 0, 0} << 4 << "TRÈS FAIBLE"
        << "★☆☆☆☆" << QList<int> {0, 0, 0, 0, 1, 0};
    // 10 × 4 e-mails + 10 × 4 phones + 10 × 3 addresses = 110, cut to 100. The contacts counter is
    // not capped and stays at 30.
    QTest::newRow("contacts capped at 100")
        << QList<RankedResult>() << QList<int> {10, 10, 10, 0} << 100 << "ÉLEVÉ"
        << "★★★★★" << QList<int> {0, 0, 0, 0, 0, 30};
    // 8 high + 5 important + 4 e-mail + 4 phone + 3 address + 3 social + 4 risk + 5 domains = 36.
    // The contact page in the second URL raises only the rgpd counter.
    QTest::newRow("every term")
        << QList<RankedResult> {ranked(80, {}, QStringLiteral("https://facebook.com/x"),
                                       QStringLiteral("réseau social public")),
                                ranked(55, {}, QStringLiteral("https://site.fr/contact"),
                                       QStringLiteral("piste démarchage/spam"))}
        << QList<int> {1, 1, 1, 5} << 36 << "FAIBLE"
        << "★★☆☆☆" << QList<int> {1, 1, 1, 1, 1, 3};

    // From here each row is named after its score and sits on a threshold or one point below it:
    // 80, 60, 40 and 20 open a new level and add a star.
    QTest::newRow("80") << QList<RankedResult>() << QList<int> {20, 0, 0, 0} << 80 << "ÉLEVÉ"
                        << "★★★★★" << QList<int> {0, 0, 0, 0, 0, 20};
    // 15 × 4 + 19 domains = 79. Domains weigh 1 each below their cap, so they supply the odd
    // points that multiples of 4 cannot reach.
    QTest::newRow("79") << QList<RankedResult>() << QList<int> {15, 0, 0, 19} << 79
                        << "SIGNIFICATIF"
                        << "★★★★☆" << QList<int> {0, 0, 0, 0, 0, 15};
    QTest::newRow("60") << QList<RankedResult>() << QList<int> {15, 0, 0, 0} << 60 << "SIGNIFICATIF"
                        << "★★★★☆" << QList<int> {0, 0, 0, 0, 0, 15};
    QTest::newRow("59") << QList<RankedResult>() << QList<int> {10, 0, 0, 19} << 59 << "MODÉRÉ"
                        << "★★★☆☆" << QList<int> {0, 0, 0, 0, 0, 10};
    QTest::newRow("40") << QList<RankedResult>() << QList<int> {0, 10, 0, 0} << 40 << "MODÉRÉ"
                        << "★★★☆☆" << QList<int> {0, 0, 0, 0, 0, 10};
    // 13 × 3 = 39, which also shows that an address weighs less than a phone: ten phones are
    // enough for 40 in the row above.
    QTest::newRow("39") << QList<RankedResult>() << QList<int> {0, 0, 13, 0} << 39 << "FAIBLE"
                        << "★★☆☆☆" << QList<int> {0, 0, 0, 0, 0, 13};
    QTest::newRow("20") << QList<RankedResult>() << QList<int> {0, 0, 0, 20} << 20 << "FAIBLE"
                        << "★★☆☆☆" << zero;
    QTest::newRow("19") << QList<RankedResult>() << QList<int> {0, 0, 0, 19} << 19 << "TRÈS FAIBLE"
                        << "★☆☆☆☆" << zero;
}

void TestExposureEngine::compute()
{
    QFETCH(QList<RankedResult>, results);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, counters);

    const ExposureSummary summary
        = ExposureEngine().compute(results, counts[0], counts[1], counts[2], counts[3]);

    QTEST(summary.score, "score");
    QTEST(summary.level, "level");
    QTEST(summary.stars, "stars");
    // The contacts counter is not an input: it must equal e-mails + phones + addresses, so {1, 1,
    // 1, 5} gives 3 and leaves the domains out.
    QCOMPARE(QList<int>({summary.high, summary.important, summary.social, summary.rgpd,
                         summary.risk, summary.contacts}),
             counters);
    QCOMPARE(summary.domains, counts[3]);
}

void TestExposureEngine::summary_of_nothing()
{
    // No input still gives one star and the lowest level rather than an empty summary. The
    // comparison is exact, including the double space before the stars, the blank line and the
    // final line break.
    const ExposureEngine engine;
    QCOMPARE(engine.format_summary(engine.compute({}, 0, 0, 0, 0)),
             QStringLiteral("Indice Ombrelis : 0 %  ★☆☆☆☆\n"
                            "Niveau d'exposition : TRÈS FAIBLE\n"
                            "\n"
                            "Domaines analysés : 0\n"
                            "Résultats très importants : 0\n"
                            "Résultats importants : 0\n"
                            "Pistes RGPD / Contact : 0\n"
                            "Réseaux sociaux publics : 0\n"
                            "Annuaires / démarchage / risque téléphone : 0\n"
                            "Contacts recensés : 0\n"));
}

void TestExposureEngine::summary_of_the_six_scores()
{
    // 8 × 2 high + 5 × 4 important + 4 × 3 e-mails + 4 × 2 phones + 3 × 1 address
    // + 3 × 1 social + 4 × 2 risk + 12 domains = 82
    const ExposureEngine engine;
    // The arguments are e-mails, phones, addresses and domains, so the text shows 3 + 2 + 1 = 6
    // contacts. The three rgpd leads are printed but stay out of the total, and 82 falls in the
    // top level, which starts at 80.
    const ExposureSummary summary = engine.compute(ranked_fixtures::six_scores(), 3, 2, 1, 12);

    QCOMPARE(engine.format_summary(summary),
             QStringLiteral("Indice Ombrelis : 82 %  ★★★★★\n"
                            "Niveau d'exposition : ÉLEVÉ\n"
                            "\n"
                            "Domaines analysés : 12\n"
                            "Résultats très importants : 2\n"
                            "Résultats importants : 4\n"
                            "Pistes RGPD / Contact : 3\n"
                            "Réseaux sociaux publics : 1\n"
                            "Annuaires / démarchage / risque téléphone : 2\n"
                            "Contacts recensés : 6\n"));
}

QTEST_GUILESS_MAIN(TestExposureEngine)
#include "test_exposure_engine.moc"
