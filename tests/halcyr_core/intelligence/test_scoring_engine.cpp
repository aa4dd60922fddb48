#include "intelligence/scoring_engine.h"

#include <QtTest>

class TestScoringEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void explain_result_data();
    void explain_result();
    void level_boundaries_data();
    void level_boundaries();
    void domain_data();
    void domain();
    void explain_copies_url_and_title();
    void rank_empty_list();
    void rank_is_stable_by_score();
    void rank_keeps_the_fifty_best_by_default();
    void rank_limit_data();
    void rank_limit();
};

namespace {

SearchResult row(const QString &url, const QString &title = {}, const QString &snippet = {})
{
    SearchResult result;
    result.url = url;
    result.title = title;
    result.snippet = snippet;
    return result;
}

} // namespace

void TestScoringEngine::explain_result_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("stars");
    QTest::addColumn<QString>("reasons");

    QTest::newRow("nothing at all") << QString() << QString() << 0 << "FAIBLE"
                                    << "★☆☆☆☆"
                                    << "aucune raison forte détectée";
    QTest::newRow("two-letter query words") << "06 12 34 56 78"
                                            << "Appel du 06 12 34 56 78" << 0 << "FAIBLE"
                                            << "★☆☆☆☆"
                                            << "aucune raison forte détectée";
    QTest::newRow("one token, upper-case in the row") << "Dupont"
                                                      << "Famille DUPONT" << 12 << "FAIBLE"
                                                      << "★☆☆☆☆"
                                                      << "contient dupont";
    QTest::newRow("quoted query") << "\"Jean Dupont\""
                                  << "jean dupont" << 24 << "SECONDAIRE"
                                  << "★★☆☆☆"
                                  << "contient jean, contient dupont";
    QTest::newRow("repeated word scores twice, shown once") << "dupont Dupont"
                                                            << "dupont" << 24 << "SECONDAIRE"
                                                            << "★★☆☆☆"
                                                            << "contient dupont";
    QTest::newRow("token absent from the row") << "martin"
                                               << "jean dupont" << 0 << "FAIBLE"
                                               << "★☆☆☆☆"
                                               << "aucune raison forte détectée";
    QTest::newRow("no-break space separates tokens") << "jean\u00A0dupont"
                                                     << "jean dupont" << 24 << "SECONDAIRE"
                                                     << "★★☆☆☆"
                                                     << "contient jean, contient dupont";
    QTest::newRow("three letters with accents count") << "été"
                                                      << "un été" << 12 << "FAIBLE"
                                                      << "★☆☆☆☆"
                                                      << "contient été";
    QTest::newRow("length counts characters, not UTF-16 units") << "a😀"
                                                                << "a😀" << 0 << "FAIBLE"
                                                                << "★☆☆☆☆"
                                                                << "aucune raison forte détectée";
    QTest::newRow("rgpd and privacy count once")
        << QString() << "RGPD et privacy" << 25 << "SECONDAIRE"
        << "★★☆☆☆"
        << "page RGPD/privacy possible";
    QTest::newRow("accented confidentialité")
        << QString() << "Politique de CONFIDENTIALITÉ" << 25 << "SECONDAIRE"
        << "★★☆☆☆"
        << "page RGPD/privacy possible";
    QTest::newRow("dpo") << QString() << "Notre DPO" << 20 << "SECONDAIRE"
                         << "★★☆☆☆"
                         << "DPO possible";
    QTest::newRow("mentions") << QString() << "Mentions légales" << 18 << "SECONDAIRE"
                              << "★★☆☆☆"
                              << "contact/mentions légales possible";
    QTest::newRow("x network domain") << QString() << "site:x.com" << 16 << "SECONDAIRE"
                                      << "★★☆☆☆"
                                      << "réseau social public";
    QTest::newRow("tiktok") << QString() << "TikTok" << 16 << "SECONDAIRE"
                            << "★★☆☆☆"
                            << "réseau social public";
    QTest::newRow("pages jaunes") << QString() << "Les Pages Jaunes" << 15 << "SECONDAIRE"
                                  << "★★☆☆☆"
                                  << "annuaire public";
    QTest::newRow("démarchage, upper-case accents")
        << QString() << "DÉMARCHAGE abusif" << 18 << "SECONDAIRE"
        << "★★☆☆☆"
        << "piste démarchage/spam";
    QTest::newRow("arnaque") << QString() << "arnaque" << 18 << "SECONDAIRE"
                             << "★★☆☆☆"
                             << "piste démarchage/spam";
    QTest::newRow("document") << QString() << "fichier.XLS" << 10 << "FAIBLE"
                              << "★☆☆☆☆"
                              << "document public";
    QTest::newRow("web archive once") << QString() << "web.archive.org" << 10 << "FAIBLE"
                                      << "★☆☆☆☆"
                                      << "archive web";
    QTest::newRow("75 is very important")
        << "dupont"
        << "dupont rgpd dpo contact" << 75 << "TRÈS IMPORTANT"
        << "★★★★★"
        << "contient dupont, page RGPD/privacy possible, DPO possible, "
           "contact/mentions légales possible";
    QTest::newRow("74 is important")
        << "jean dupont"
        << "jean dupont rgpd annuaire pdf" << 74 << "IMPORTANT"
        << "★★★★☆"
        << "contient jean, contient dupont, page RGPD/privacy possible, annuaire public, "
           "document public";
    QTest::newRow("50 is important")
        << QString() << "rgpd annuaire pdf" << 50 << "IMPORTANT"
        << "★★★★☆"
        << "page RGPD/privacy possible, annuaire public, document public";
    QTest::newRow("49 is to check") << "jean dupont"
                                    << "jean dupont rgpd" << 49 << "À VÉRIFIER"
                                    << "★★★☆☆"
                                    << "contient jean, contient dupont, page RGPD/privacy possible";
    QTest::newRow("30 is to check") << QString() << "dpo archive" << 30 << "À VÉRIFIER"
                                    << "★★★☆☆"
                                    << "DPO possible, archive web";
    QTest::newRow("every check is capped")
        << QString() << "privacy dpo contact facebook annuaire spam pdf archive" << 100
        << "TRÈS IMPORTANT"
        << "★★★★★"
        << "page RGPD/privacy possible, DPO possible, contact/mentions légales possible, "
           "réseau social public, annuaire public, piste démarchage/spam, document public, "
           "archive web";
}

void TestScoringEngine::explain_result()
{
    QFETCH(QString, query);
    QFETCH(QString, snippet);

    const RankedResult ranked = ScoringEngine().explain_result(query, row({}, {}, snippet));

    QTEST(ranked.score, "score");
    QTEST(ranked.level, "level");
    QTEST(ranked.stars, "stars");
    QTEST(ranked.reasons, "reasons");
    QCOMPARE(ranked.domain, QString());
}

void TestScoringEngine::level_boundaries_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("stars");

    QTest::newRow("100") << 100 << "TRÈS IMPORTANT"
                         << "★★★★★";
    QTest::newRow("75") << 75 << "TRÈS IMPORTANT"
                        << "★★★★★";
    QTest::newRow("74") << 74 << "IMPORTANT"
                        << "★★★★☆";
    QTest::newRow("50") << 50 << "IMPORTANT"
                        << "★★★★☆";
    QTest::newRow("49") << 49 << "À VÉRIFIER"
                        << "★★★☆☆";
    QTest::newRow("30") << 30 << "À VÉRIFIER"
                        << "★★★☆☆";
    QTest::newRow("29") << 29 << "SECONDAIRE"
                        << "★★☆☆☆";
    QTest::newRow("15") << 15 << "SECONDAIRE"
                        << "★★☆☆☆";
    QTest::newRow("14") << 14 << "FAIBLE"
                        << "★☆☆☆☆";
    QTest::newRow("0") << 0 << "FAIBLE"
                       << "★☆☆☆☆";
}

void TestScoringEngine::level_boundaries()
{
    QFETCH(int, score);
    QTEST(ScoringEngine::level_for(score), "level");
    QTEST(ScoringEngine::stars_for(score), "stars");
}

void TestScoringEngine::domain_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("domain");

    QTest::newRow("www removed, case kept") << "https://www.Example.COM/page"
                                            << "Example.COM";
    QTest::newRow("upper-case WWW kept") << "https://WWW.Example.com/"
                                         << "WWW.Example.com";
    QTest::newRow("www inside the host") << "https://fr.www.site.fr"
                                         << "fr.site.fr";
    QTest::newRow("user part and port kept") << "https://Jean@www.site.fr:8080/a?b"
                                             << "Jean@site.fr:8080";
    QTest::newRow("query and fragment cut") << "http://site.fr?q=a/b#c"
                                            << "site.fr";
    QTest::newRow("scheme-relative") << "//www.site.fr/x"
                                     << "site.fr";
    QTest::newRow("IPv6 host") << "https://[::1]:8080/"
                               << "[::1]:8080";
    QTest::newRow("no //") << "www.site.fr/page"
                           << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("unbalanced bracket gives empty") << "https://[::1/contact"
                                                    << "";
}

void TestScoringEngine::domain()
{
    QFETCH(QString, url);
    QTEST(ScoringEngine().explain_result({}, row(url)).domain, "domain");
}

void TestScoringEngine::explain_copies_url_and_title()
{
    // An unparseable URL still gives a full record: only the domain is empty.
    const RankedResult ranked = ScoringEngine().explain_result(
        QStringLiteral("dupont"),
        row(QStringLiteral("https://[bad/Contact"), QStringLiteral("Dupont — Google"),
            QStringLiteral("snippet")));

    QCOMPARE(ranked.url, QStringLiteral("https://[bad/Contact"));
    QCOMPARE(ranked.title, QStringLiteral("Dupont — Google"));
    QCOMPARE(ranked.domain, QString());
    QCOMPARE(ranked.score, 30);
    QCOMPARE(ranked.reasons, QStringLiteral("contient dupont, contact/mentions légales possible"));
}

void TestScoringEngine::rank_empty_list()
{
    QVERIFY(ScoringEngine().rank_results(QStringLiteral("dupont"), {}).isEmpty());
}

void TestScoringEngine::rank_is_stable_by_score()
{
    // Enough rows for the sort to leave its small-range path; three interleaved scores.
    const QStringList snippets {QString(), QStringLiteral("rgpd"), QStringLiteral("annuaire")};
    QList<SearchResult> rows;
    for (int i = 0; i < 40; ++i)
        rows << row({}, QString::number(i), snippets.at(i % 3));

    const QList<RankedResult> ranked = ScoringEngine().rank_results({}, rows);

    QStringList titles;
    for (const RankedResult &r : ranked)
        titles << r.title;
    QStringList expected;
    for (const int remainder : {1, 2, 0}) {
        for (int i = remainder; i < 40; i += 3)
            expected << QString::number(i);
    }
    QCOMPARE(titles, expected);
}

void TestScoringEngine::rank_keeps_the_fifty_best_by_default()
{
    QList<SearchResult> rows;
    for (int i = 0; i < 60; ++i)
        rows << row({}, QStringLiteral("row %1").arg(i));
    rows[59].snippet = QStringLiteral("contact");

    const QList<RankedResult> ranked = ScoringEngine().rank_results({}, rows);

    QCOMPARE(ranked.size(), 50);
    QCOMPARE(ranked.first().title, QStringLiteral("row 59"));
    for (int i = 1; i < 50; ++i)
        QCOMPARE(ranked.at(i).title, QStringLiteral("row %1").arg(i - 1));
}

void TestScoringEngine::rank_limit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expected");

    QTest::newRow("above the row count") << 10 << 3;
    QTest::newRow("below the row count") << 2 << 2;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void TestScoringEngine::rank_limit()
{
    QFETCH(int, limit);
    const QList<SearchResult> rows {row({}), row({}), row({})};
    QTEST(int(ScoringEngine().rank_results({}, rows, limit).size()), "expected");
}

QTEST_GUILESS_MAIN(TestScoringEngine)
#include "test_scoring_engine.moc"
