/*
 * Checks RelevanceAnalyzer from single strings up to the finished report: tokens are taken from a
 * query, a search result is scored against them, scored rows are ranked, and the ranking is
 * printed as text. Each _data slot fills a table that Qt Test feeds, row by row, to the slot of
 * the same name without the suffix. Two tests take their rows from PublicSearchEngine, so they
 * also depend on the order and wording of its templates.
 */
#include "config.h"
#include "search/public_search_engine.h"
#include "search/relevance_analyzer.h"

#include <QtTest>

namespace {

// With the default url, the title is the only text set for scoring, and the analyzer gives the
// domain as "inconnu" instead of throwing.
SearchResult row_titled(const QString &title, const QString &url = QString())
{
    SearchResult row;
    row.title = title;
    row.url = url;
    return row;
}

} // namespace

class TestRelevanceAnalyzer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokens_data();
    void tokens();
    void score_data();
    void score();
    void template_rows_of_a_term();
    void domain_data();
    void domain();
    void unparsable_url_fails();
    void ranking_is_stable_and_limited();
    void ranking_limit();
    void report_of_nothing();
    void report_text();
    void report_labels_data();
    void report_labels();

private:
    RelevanceAnalyzer m_analyzer;
};

// The rows fix what a token is: the query is lower-cased and cut into runs of at least three
// characters, in which ASCII letters, digits, @, . and + keep a run going.
void TestRelevanceAnalyzer::tokens_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("name") << "Jean Dupont" << QStringList {"jean", "dupont"};
    QTest::newRow("spaced phone") << "06 12 34 56 78" << QStringList {};
    QTest::newRow("compact phone") << "0612345678" << QStringList {"0612345678"};
    QTest::newRow("international phone") << "+33612345678" << QStringList {"+33612345678"};
    QTest::newRow("email is one token")
        << "Jean.Dupont@Exemple.fr" << QStringList {"jean.dupont@exemple.fr"};
    QTest::newRow("repeats collapse") << "dupont DUPONT Dupont" << QStringList {"dupont"};
    // é belongs to no run: Société gives soci and a lone t, Générale gives g, n and rale, and the
    // runs under three characters are dropped.
    QTest::newRow("accents split runs") << "Société Générale" << QStringList {"soci", "rale"};
    QTest::newRow("short runs dropped") << "de la rue" << QStringList {"rue"};
    QTest::newRow("empty") << QString() << QStringList {};
}

void TestRelevanceAnalyzer::tokens()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QCOMPARE(m_analyzer.tokens(query), QSet<QString>(expected.cbegin(), expected.cend()));
}

// The totals fit one set of weights: 15 for each query token found, 25 for privacy words, 20 for
// social networks, 20 for risk words, 10 for documents. Scores of 10 to 20 give two stars, 25 and
// 30 three, 40 and 55 four, 60 and 150 five.
void TestRelevanceAnalyzer::score_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("stars");
    QTest::addColumn<QString>("label");

    QTest::newRow("nothing") << "dupont"
                             << "Martin"
                             << "" << 0 << "★☆☆☆☆"
                             << "faible";
    QTest::newRow("documents only") << ""
                                    << "rapport.pdf"
                                    << "" << 10 << "★★☆☆☆"
                                    << "faible intérêt";
    QTest::newRow("token only") << "dupont"
                                << "Dupont"
                                << "" << 15 << "★★☆☆☆"
                                << "faible intérêt";
    QTest::newRow("social only") << ""
                                 << "Twitter"
                                 << "" << 20 << "★★☆☆☆"
                                 << "faible intérêt";
    // Several privacy words match, yet the group adds its 25 points once; points per word would
    // already exceed 25 at the second match.
    QTest::newRow("group counts once") << ""
                                       << "RGPD DPO privacy contact"
                                       << "mentions" << 25 << "★★★☆☆"
                                       << "à vérifier";
    QTest::newRow("risk spelled without accent") << ""
                                                 << "demarchage"
                                                 << "doc" << 30 << "★★★☆☆"
                                                 << "à vérifier";
    QTest::newRow("token and privacy") << "dupont"
                                       << "Dupont"
                                       << "contact" << 40 << "★★★★☆"
                                       << "pertinent";
    QTest::newRow("three groups") << ""
                                  << "contact"
                                  << "linkedin pdf" << 55 << "★★★★☆"
                                  << "pertinent";
    QTest::newRow("sixty") << "dupont"
                           << "Dupont contact"
                           << "appel indésirable" << 60 << "★★★★★"
                           << "très pertinent";
    // Five tokens at 15 make 75, and the four groups add 25, 20, 20 and 10, for 150. Word order
    // and case differ from the query without costing points.
    QTest::newRow("no cap at 100") << "alpha bravo charlie delta echo"
                                   << "Echo Delta Charlie Bravo Alpha"
                                   << "contact facebook spam xls" << 150 << "★★★★★"
                                   << "très pertinent";
}

void TestRelevanceAnalyzer::score()
{
    QFETCH(QString, query);
    QFETCH(QString, title);
    QFETCH(QString, snippet);
    QFETCH(int, score);
    QFETCH(QString, stars);
    QFETCH(QString, label);

    const RelevanceAnalysis analysis
        = m_analyzer.score_url(query, title, "https://exemple.fr/", snippet);
    QCOMPARE(analysis.score, score);
    QCOMPARE(analysis.stars, stars);
    QCOMPARE(analysis.label, label);
    QCOMPARE(analysis.title, title);
    QCOMPARE(analysis.url, "https://exemple.fr/");
}

void TestRelevanceAnalyzer::template_rows_of_a_term()
{
    const QList<SearchResult> rows = PublicSearchEngine().search("dupont");
    // The indexes follow the order of the engine's templates. The title checks below make a
    // shifted template fail there, and not later as a puzzling score.
    const SearchResult &pdf = rows[10]; // "PDF publics — Google"
    const SearchResult &privacy = rows[60]; // "Mentions RGPD — Google"
    QCOMPARE(pdf.title, "PDF publics — Google");
    QCOMPARE(privacy.title, "Mentions RGPD — Google");

    const RelevanceAnalysis p = m_analyzer.score_url("dupont", pdf.title, pdf.url, pdf.snippet);
    // Neither title contains dupont, so its 15 points come from the url or the snippet: 15 + 10
    // for the PDF row, 15 + 25 for the privacy row.
    QCOMPARE(p.score, 25);
    QCOMPARE(p.stars, "★★★☆☆");
    QCOMPARE(p.label, "à vérifier");
    QCOMPARE(p.domain, "google.com");

    const RelevanceAnalysis m
        = m_analyzer.score_url("dupont", privacy.title, privacy.url, privacy.snippet);
    QCOMPARE(m.score, 40);
    QCOMPARE(m.stars, "★★★★☆");
    QCOMPARE(m.label, "pertinent");
}

void TestRelevanceAnalyzer::domain_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("domain");

    QTest::newRow("www removed, case kept") << "https://www.Exemple.FR/x"
                                            << "Exemple.FR";
    QTest::newRow("upper-case WWW kept") << "https://WWW.Exemple.fr/"
                                         << "WWW.Exemple.fr";
    QTest::newRow("user and port kept") << "https://Jean@www.a.fr:81/"
                                        << "Jean@a.fr:81";
    QTest::newRow("no network location") << "mailto:jean@exemple.fr"
                                         << "inconnu";
    QTest::newRow("relative") << "contact.html"
                              << "inconnu";
    QTest::newRow("empty") << ""
                           << "inconnu";
    QTest::newRow("only www") << "http://www./"
                              << "inconnu";
}

void TestRelevanceAnalyzer::domain()
{
    QFETCH(QString, url);
    QFETCH(QString, domain);
    QCOMPARE(m_analyzer.score_url("dupont", "titre", url, "").domain, domain);
}

void TestRelevanceAnalyzer::unparsable_url_fails()
{
    QVERIFY_THROWS_EXCEPTION(RelevanceError,
                             m_analyzer.score_url("dupont", "t", "http://exa mple.com/", ""));

    // The first row is well formed, yet the unclosed bracket in the second fails the whole call;
    // no partial ranking comes back.
    const QList<SearchResult> rows
        = {row_titled("a", "https://a.fr/"), row_titled("b", "http://[::1/")};
    QVERIFY_THROWS_EXCEPTION(RelevanceError, m_analyzer.analyze_rows("dupont", rows));
}

void TestRelevanceAnalyzer::ranking_is_stable_and_limited()
{
    // Every third row scores 25, the others 0.
    QList<SearchResult> rows;
    for (int i = 0; i < 20; ++i)
        rows << row_titled(QString("r%1%2").arg(i).arg(i % 3 == 0 ? " contact" : ""));

    // zzz matches no title, so contact alone separates the rows. Seven rows score 25, and the
    // default limit of 15 leaves room for eight zeros, in input order. r15 and r18 lie beyond the
    // first fifteen inputs, so the cut must follow the sort.
    const QList<RelevanceAnalysis> ranked = m_analyzer.analyze_rows("zzz", rows);
    QStringList titles;
    for (const RelevanceAnalysis &analysis : ranked)
        titles << analysis.title.section(' ', 0, 0);
    QCOMPARE(titles,
             QStringList({"r0", "r3", "r6", "r9", "r12", "r15", "r18", "r1", "r2", "r4", "r5", "r7",
                          "r8", "r10", "r11"}));
    QCOMPARE(ranked.first().score, 25);
    QCOMPARE(ranked.last().score, 0);
    QCOMPARE(ranked.last().domain, "inconnu");
}

void TestRelevanceAnalyzer::ranking_limit()
{
    // pdf gives the middle row 10 points and the others get none. A limit above the row count
    // returns all three rows, and a limit of 0 returns none.
    const QList<SearchResult> rows = {row_titled("a"), row_titled("b pdf"), row_titled("c")};
    QCOMPARE(m_analyzer.analyze_rows("x", rows, 2).size(), 2);
    QCOMPARE(m_analyzer.analyze_rows("x", rows, 2).first().title, "b pdf");
    QCOMPARE(m_analyzer.analyze_rows("x", rows, 10).size(), 3);
    QVERIFY(m_analyzer.analyze_rows("x", rows, 0).isEmpty());
    QVERIFY(m_analyzer.analyze_rows("x", {}).isEmpty());
}

void TestRelevanceAnalyzer::report_of_nothing()
{
    QCOMPARE(m_analyzer.format_report({}), "Aucune piste pertinente analysée pour l'instant.");
}

void TestRelevanceAnalyzer::report_text()
{
    const QList<SearchResult> rows = PublicSearchEngine().search("dupont");
    // Both rows score 40, so the stable sort leaves Google ahead of Bing, as the engine listed
    // them.
    const QList<RelevanceAnalysis> ranked = m_analyzer.analyze_rows("dupont", rows, 2);

    // Neighbouring literals join before the + operators run, so the plus signs inside the quotes
    // are encoded spaces, not concatenation.
    const QString privacy_url = "https://" + GOOGLE_HOST
        + "/search?q=%22dupont%22+%22mentions+l%C3%A9gales%22+OR+rgpd+OR"
          "+dpo+OR+%22politique+de+confidentialit%C3%A9%22";
    const QString bing_url = "https://" + BING_HOST
        + "/search?q=%22dupont%22+%22mentions+l%C3%A9gales%22+OR+rgpd+OR"
          "+dpo+OR+%22politique+de+confidentialit%C3%A9%22";
    QCOMPARE(m_analyzer.format_report(ranked),
             "★★★★☆ PERTINENT — google.com\n"
             "Score : 40\n"
             "Titre : Mentions RGPD — Google\n"
             "URL : "
                 + privacy_url
                 + "\n"
                   "\n"
                   "★★★★☆ PERTINENT — bing.com\n"
                   "Score : 40\n"
                   "Titre : Mentions RGPD — Bing\n"
                   "URL : "
                 + bing_url);
}

// The titles score 75, 45, 25, 10 and 0 in turn, one for each label. The label is upper-cased with
// its accents, while the domain keeps its case.
void TestRelevanceAnalyzer::report_labels_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("first_line");

    QTest::newRow("très pertinent") << "contact facebook spam pdf"
                                    << "★★★★★ TRÈS PERTINENT — WWW.A.fr";
    QTest::newRow("pertinent") << "contact facebook"
                               << "★★★★☆ PERTINENT — WWW.A.fr";
    QTest::newRow("à vérifier") << "contact"
                                << "★★★☆☆ À VÉRIFIER — WWW.A.fr";
    QTest::newRow("faible intérêt") << "pdf"
                                    << "★★☆☆☆ FAIBLE INTÉRÊT — WWW.A.fr";
    QTest::newRow("faible") << "rien"
                            << "★☆☆☆☆ FAIBLE — WWW.A.fr";
}

void TestRelevanceAnalyzer::report_labels()
{
    QFETCH(QString, title);
    QFETCH(QString, first_line);

    const RelevanceAnalysis analysis = m_analyzer.score_url("", title, "https://WWW.A.fr/", "");
    QCOMPARE(m_analyzer.format_report({analysis}),
             first_line + "\nScore : " + QString::number(analysis.score) + "\nTitre : " + title
                 + "\nURL : https://WWW.A.fr/");
}

// Runs with a QCoreApplication and no GUI. The .moc include must follow because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestRelevanceAnalyzer)
#include "test_relevance_analyzer.moc"
