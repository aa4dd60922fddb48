// A search with one engine and two API sources: the rows, the scan of the API rows' links
// (the pages of tests/support/exposure_web.h), and the key, which ends up nowhere but in the
// requests to its own API host. Every host is played by one loopback server.

#include "support/exposure_web.h"
#include "support/http_fixture.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {

const QString BRAVE_KEY = QStringLiteral("BrAvE-sEcReT-0001");
const QString KAGI_KEY = QStringLiteral("KaGi-sEcReT-0002");

QByteArray json_results(const char *before, const QStringList &urls, const char *after)
{
    QByteArray items;
    for (const QString &url : urls) {
        if (!items.isEmpty())
            items += ',';
        items += R"({"t":0,"url":")" + url.toUtf8() + R"(","title":"T","description":"D"})";
    }
    return before + items + after;
}

CannedResponse json(const QByteArray &body)
{
    CannedResponse response = CannedResponse::html(body);
    response.content_type = "application/json";
    return response;
}

} // namespace

class TestMainWindowSources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void api_rows_are_scanned_and_the_keys_stay_out_of_every_trace();
};

void TestMainWindowSources::api_rows_are_scanned_and_the_keys_stay_out_of_every_trace()
{
    HttpFixture server;
    exposure_web::serve(server);
    CannedResponse brave = json(json_results(R"({"type":"search","web":{"results":[)",
                                             {exposure_web::LISTING, exposure_web::FORUM}, "]}}"));
    brave.headers = {{"X-RateLimit-Remaining", "1, 1500"}, {"X-RateLimit-Reset", "1, 9999"}};
    server.route(QStringLiteral("api.search.brave.com"), QStringLiteral("/res/v1/web/search"),
                 brave);
    server.route(QStringLiteral("kagi.com"), QStringLiteral("/api/v0/search"),
                 json(json_results(R"({"meta":{},"data":[)", {exposure_web::AD}, "]}")));
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    WindowContext &context = window.context();
    for (const char *engine : {"Bing", "DuckDuckGo", "Qwant", "Yahoo", "Brave", "Startpage",
                               "Mojeek", "Ecosia", "WebCrawler"})
        context.source_choices().engines_off.append(QString::fromLatin1(engine));
    context.source_choices().sources_on = {ApiSource::Id::Brave, ApiSource::Id::Kagi};
    context.source_keys() = {{ApiSource::Id::Brave, BRAVE_KEY}, {ApiSource::Id::Kagi, KAGI_KEY}};
    context.save_source_choices();

    // A name gives few templates, so few rows for each paced API host.
    scan_to_the_end(window, QStringLiteral("Camille Martin"));

    // Google's rows, then Brave Search's and Kagi's, one per template, scores going down.
    const QList<SearchResult> &rows = window.current_results();
    QStringList sources;
    int score = 101;
    for (const SearchResult &row : rows) {
        sources.append(row.title.section(QStringLiteral(" — "), -1));
        QVERIFY(row.score < score);
        score = row.score;
    }
    const qsizetype templates = sources.count(QStringLiteral("Google"));
    QVERIFY(templates > 1);
    QCOMPARE(sources.count(QStringLiteral("Brave Search")), templates);
    QCOMPARE(sources.count(QStringLiteral("Kagi")), templates);
    QCOMPARE(sources.indexOf(QStringLiteral("Brave Search")), templates);
    QCOMPARE(sources.indexOf(QStringLiteral("Kagi")), 2 * templates);
    QCOMPARE(rows.at(templates).url.section(QLatin1Char('?'), 0, 0),
             QStringLiteral("https://api.search.brave.com/res/v1/web/search"));

    // Their links were read like an engine's: the term was found on the pages they gave.
    const QString console = drained_console(window);
    QVERIFY(
        console.contains(QStringLiteral("🎯 Identifiant trouvé sur %1").arg(exposure_web::LISTING)));
    QVERIFY(console.contains(QStringLiteral("   Brave Search : 1500 requête(s) restante(s).")));
    QVERIFY(console.contains(QStringLiteral("Moteur Kagi : 1 lien(s) exploitable(s).")));

    // Each key went to its own host only, in its header.
    for (const RecordedRequest &request : server.requests()) {
        const bool brave_host = request.host == QLatin1String("api.search.brave.com");
        const bool kagi_host = request.host == QLatin1String("kagi.com");
        QCOMPARE(request.header("X-Subscription-Token").isEmpty(), !brave_host);
        QCOMPARE(request.header("Authorization").isEmpty(), !kagi_host);
        QVERIFY(!request.target.contains(BRAVE_KEY.toUtf8()));
        QVERIFY(!request.target.contains(KAGI_KEY.toUtf8()));
    }

    // ...and nowhere else: not in a row, the console, or any file of the data folder.
    QTRY_VERIFY(window.writes_stored());
    for (const QString &key : {BRAVE_KEY, KAGI_KEY}) {
        QVERIFY(!console.contains(key));
        for (const SearchResult &row : rows)
            QVERIFY(!(row.url + row.title + row.snippet).contains(key));
        QDirIterator files(fixture.workdir.path(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        int read = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(key.toUtf8()), qPrintable(file.fileName()));
            ++read;
        }
        QVERIFY(read >= 2); // the database and the sources' settings at least
    }
}

QTEST_MAIN(TestMainWindowSources)
#include "test_main_window_sources.moc"
