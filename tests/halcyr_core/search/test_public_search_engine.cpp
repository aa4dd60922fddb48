/*
 * Checks the rows the engine produces for a term before any deduplication or flagging. Each query
 * template is crossed with ten search engines, templates outermost, and a row's position decides
 * its score. The tests pin the row counts, the score curve and the first block of rows, then
 * rebuild the whole list from the engine's own builder to compare field by field.
 */
#include "config.h"
#include "search/public_search_engine.h"

#include <QtTest>

class TestPublicSearchEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void row_count_data();
    void row_count();
    void scores_descend_by_position_then_floor_at_one();
    void first_rows_are_web_exact_on_each_engine();
    void rows_cross_templates_with_engines();

private:
    PublicSearchEngine m_engine;
};

void TestPublicSearchEngine::row_count_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("rows");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("blank") << "   " << 0;
    QTest::newRow("keyword") << "dupont" << 110;
    // Two email templates join the eleven base ones: 13 * 10 = 130.
    QTest::newRow("email") << "jean.dupont@exemple.fr" << 130;
    QTest::newRow("local phone") << "06 12 34 56 78" << 310;
    QTest::newRow("international phone") << "+33 6 12 34 56 78" << 360;
    QTest::newRow("0033 phone") << "0033 6 12 34 56 78" << 160;
}

void TestPublicSearchEngine::row_count()
{
    QFETCH(QString, term);
    QFETCH(int, rows);
    QCOMPARE(m_engine.search(term).size(), rows);
}

void TestPublicSearchEngine::scores_descend_by_position_then_floor_at_one()
{
    const QList<SearchResult> rows = m_engine.search("06 12 34 56 78");
    QCOMPARE(rows.size(), 310);
    // Row 0 scores 100 and row 99 scores 1. From row 100 on the formula would reach zero and
    // below, so the score stays at 1.
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i].score, i < 100 ? 100 - i : 1);
}

void TestPublicSearchEngine::first_rows_are_web_exact_on_each_engine()
{
    const QList<SearchResult> rows = m_engine.search(" dupont ");
    // Engines and hosts are parallel lists: the same index must name the same engine in both, in
    // the builder's order.
    const QStringList engines = {"Google", "Bing",      "DuckDuckGo", "Qwant",  "Yahoo",
                                 "Brave",  "Startpage", "Mojeek",     "Ecosia", "WebCrawler"};
    const QStringList hosts
        = {GOOGLE_HOST, BING_HOST,      DUCKDUCKGO_HOST, QWANT_HOST,  YAHOO_HOST,
           BRAVE_HOST,  STARTPAGE_HOST, MOJEEK_HOST,     ECOSIA_HOST, WEBCRAWLER_HOST};
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(rows[i].title, "Web exact — " + engines[i]);
        QVERIFY2(rows[i].url.startsWith("https://" + hosts[i] + "/"), qPrintable(rows[i].url));
        // The padding around the term is gone, and %22 is the encoded quote mark.
        QVERIFY(rows[i].url.endsWith("=%22dupont%22"));
        QCOMPARE(rows[i].snippet, "Recherche publique : \"dupont\"");
        QCOMPARE(rows[i].source_type, "web");
        QCOMPARE(rows[i].score, 100 - i);
        // Flags and domain are left empty at this stage.
        QVERIFY(rows[i].flags.isEmpty());
        QVERIFY(rows[i].domain.isEmpty());
    }
}

void TestPublicSearchEngine::rows_cross_templates_with_engines()
{
    const QString term = "Jean Dupont";
    const QList<SearchResult> rows = m_engine.search(term);
    const QList<QueryTemplate> templates = m_engine.builder.build_queries(term);
    QCOMPARE(rows.size(), templates.size() * 10);
    for (int t = 0; t < templates.size(); ++t) {
        const QList<EngineUrl> urls = m_engine.builder.engine_urls(templates[t].query);
        for (int e = 0; e < urls.size(); ++e) {
            // Template t owns rows t * 10 to t * 10 + 9, so changing the number of engines shifts
            // each index here.
            const SearchResult &row = rows[t * 10 + e];
            QCOMPARE(row.title, templates[t].label + " — " + urls[e].name);
            QCOMPARE(row.url, urls[e].url);
            QCOMPARE(row.snippet, "Recherche publique : " + templates[t].query);
            QCOMPARE(row.source_type, templates[t].source_type);
        }
    }
    // 15 = 1 * 10 + 5: the second template on the sixth engine.
    QCOMPARE(rows[15].title, "PDF publics — Brave");
    QCOMPARE(rows[15].url, "https://" + BRAVE_HOST + "/search?q=%22Jean+Dupont%22+filetype%3Apdf");
    QCOMPARE(rows[15].snippet, "Recherche publique : \"Jean Dupont\" filetype:pdf");
}

QTEST_GUILESS_MAIN(TestPublicSearchEngine)
#include "test_public_search_engine.moc"
