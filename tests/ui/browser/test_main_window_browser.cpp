#include "config.h"
#include "exposure/evidence_store.h"
#include "support/exposure_web.h"
#include "support/http_fixture.h"
#include "support/raw_sqlite.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/browser/browser_readings.h"
#include "ui/browser/engine_reader_dialog.h"
#include "ui/dialogs/sources_dialog.h"
#include "web/curl_http_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// What the working folder's database holds of the term's evidence, without its dates.
QStringList evidence()
{
    QStringList rows;
    DatabaseManager db(DB_PATH);
    for (const EvidenceRow &row : EvidenceStore(db).list(exposure_web::TERM))
        rows.append(QStringList {row.url, row.domain, row.kind, row.matched_text, row.snippet,
                                 row.page_title, row.status}
                        .join(QLatin1Char('|')));
    rows.sort();
    return rows;
}

QString engine_state(MainWindow &window, int index)
{
    auto *table = widget<QTableWidget>(window, "engine_table");
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->data(Qt::UserRole).toInt() == index)
            return table->item(row, 4)->text();
    }
    return {};
}

// The found pages the working folder's database holds, without the query that gave them.
QStringList found_pages()
{
    return raw_sqlite::column(DB_PATH,
                              QStringLiteral("SELECT url || '|' || domain || '|' || title || '|' "
                                             "|| snippet || '|' || engine FROM found_pages "
                                             "ORDER BY url"));
}

struct PlainScan
{
    QStringList evidence;
    QStringList found_pages;
};

// What a plain scan of the term gives, Google's result page read by the scan's client.
PlainScan plain_scan()
{
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    scan_to_the_end(fixture.window, exposure_web::TERM);
    return {evidence(), found_pages()};
}

// Google's anti-robot page for the scan's client; the same result list, written by the
// page's script, for the browser.
void serve_google_to_the_browser_only(HttpFixture &server)
{
    exposure_web::serve(server);
    server.route(GOOGLE_HOST, "/search",
                 CannedResponse::html("<form id=\"captcha-form\" action=\"index\"></form>", 429));
    QString anchors;
    for (const QString &url :
         {exposure_web::LISTING, exposure_web::FORUM, exposure_web::AD, exposure_web::LONGER_RUN,
          exposure_web::NOTHING, exposure_web::SIXTH})
        anchors += QStringLiteral("<a href=\"%1\">r</a>").arg(url);
    server.route("google.localhost", "/search",
                 CannedResponse::html(QStringLiteral("<div id=\"r\"></div><script>document."
                                                     "getElementById('r').innerHTML = '%1';"
                                                     "</script>")
                                          .arg(anchors)
                                          .toUtf8()));
}

// Google's queries go to google.localhost on the server's port.
BrowserReadings::Setup google_on_loopback(const QString &folder, quint16 port,
                                          int interval_ms = ENGINE_REQUEST_INTERVAL_MS)
{
    return {
        folder,
        [](int engine) { return engine == 0 ? QStringList {"google.localhost"} : QStringList(); },
        [port](const QUrl &url) {
            QUrl routed(url);
            routed.setScheme(QStringLiteral("http"));
            routed.setHost(QStringLiteral("google.localhost"));
            routed.setPort(port);
            return routed;
        },
        interval_ms};
}

} // namespace

// The window reads an engine that turns the scan away in its built-in browser, and the links
// it reads there join the scan.
class TestMainWindowBrowser : public QObject
{
    Q_OBJECT
public:
    // The browser's profiles live in `folder`, removed after the application (Chromium still
    // writes into a profile's folder a while after the profile is gone).
    explicit TestMainWindowBrowser(const QTemporaryDir &folder) : m_folder(folder) { }

private Q_SLOTS:
    void blocked_engine_read_in_the_browser_gives_a_result_pages_evidence();
    void engine_set_to_the_browser_is_never_read_directly();
    void links_read_during_a_scan_join_its_end();
    void a_close_ends_a_reading_the_scan_waits_for();
    void sources_dialog_clears_the_browser_cookies();

private:
    const QTemporaryDir &m_folder;
};

void TestMainWindowBrowser::blocked_engine_read_in_the_browser_gives_a_result_pages_evidence()
{
    const QStringList plain = plain_scan().evidence;
    QVERIFY(!plain.isEmpty());

    HttpFixture server;
    serve_google_to_the_browser_only(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    // Google has thirty queries for the term: the pacing itself is tested on the panel.
    window.set_browser_setup_for_tests(
        google_on_loopback(m_folder.filePath(QStringLiteral("browser")), server.port(), 50));
    scan_to_the_end(window, exposure_web::TERM);
    QCOMPARE(engine_state(window, 0), QStringLiteral("suspendu"));
    QVERIFY(drained_console(window).contains(
        QStringLiteral("🧩 Google : aucune page de résultats lue — lecture possible dans le "
                       "navigateur intégré.")));
    QVERIFY(widget<QLabel>(window, "dashboard_reading")->text().startsWith("⚠ Aucune page"));
    auto *offer = widget<QPushButton>(window, "browser_read_0");
    QCOMPARE(offer->text(), QStringLiteral("🧩 Lire Google dans le navigateur intégré"));

    offer->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.browser_readings().panel(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(engine_state(window, 0), QStringLiteral("OK (navigateur)"), 30000);
    QVERIFY(!window.browser_readings().panel());
    QTRY_VERIFY_WITH_TIMEOUT(!window.scan_busy(), 30000);
    QVERIFY(writes_stored(window));
    QVERIFY(drained_console(window).contains(
        QStringLiteral("🧩 Scan des liens lus dans le navigateur intégré")));
    QCOMPARE(evidence(), plain);
    // The dashboard's reading counts what the browser and the scan of its links read.
    QVERIFY(widget<QLabel>(window, "dashboard_reading")->text().startsWith("Pages lues : "));
}

void TestMainWindowBrowser::engine_set_to_the_browser_is_never_read_directly()
{
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    window.set_browser_setup_for_tests(
        google_on_loopback(m_folder.filePath(QStringLiteral("browser-direct")), server.port()));
    window.set_engine_reading(0, MainWindow::EngineReading::Browser);
    QCOMPARE(window.engine_reading(0), MainWindow::EngineReading::Browser);
    QCOMPARE(window.engine_reading(1), MainWindow::EngineReading::Direct);
    widget<QLineEdit>(window, "query")->setText(exposure_web::TERM);
    window.search_tab().run_search();
    // The panel opened with the scan and reads while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(window.browser_readings().panel(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        drained_console(window).contains(QStringLiteral("✅ Scan contacts terminé.")), 60000);
    // The scan's end waits for the reading, until the person stops it.
    QTest::qWait(300);
    QVERIFY(window.scan_busy());
    QVERIFY(window.statusBar()->currentMessage() != SCAN_DONE_MESSAGE);
    EngineReaderDialog *panel = window.browser_readings().panel();
    QVERIFY(panel);
    panel->findChild<QPushButton *>(QStringLiteral("browser_stop"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 30000);
    QTRY_VERIFY(!window.scan_busy());
    QVERIFY2(engine_state(window, 0).endsWith(QStringLiteral(" (navigateur)")),
             qPrintable(engine_state(window, 0)));
    const QList<RecordedRequest> requests = server.requests();
    QVERIFY(std::any_of(requests.begin(), requests.end(),
                        [](const RecordedRequest &r) { return r.host == "google.localhost"; }));
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("browser_read_0")));
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("browser_read_1")));
    for (const RecordedRequest &request : requests)
        QVERIFY2(request.host != GOOGLE_HOST, qPrintable(request.target));
}

void TestMainWindowBrowser::links_read_during_a_scan_join_its_end()
{
    const PlainScan plain = plain_scan();
    QCOMPARE(plain.found_pages.size(), exposure_web::FOUND.size());
    HttpFixture server;
    serve_google_to_the_browser_only(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    window.set_browser_setup_for_tests(
        google_on_loopback(m_folder.filePath(QStringLiteral("browser-during")), server.port(), 50));
    window.set_engine_reading(0, MainWindow::EngineReading::Browser);
    scan_to_the_end(window, exposure_web::TERM);
    // Said once the reading and the scan of its links are over, with their evidence stored.
    QVERIFY(!window.browser_readings().panel());
    QCOMPARE(engine_state(window, 0), QStringLiteral("OK (navigateur)"));
    QVERIFY(writes_stored(window));
    QCOMPARE(evidence(), plain.evidence);
    // The browser's result pages give the same found pages, each with the query it answered.
    QCOMPARE(found_pages(), plain.found_pages);
    QVERIFY(!raw_sqlite::column(DB_PATH, QStringLiteral("SELECT query FROM found_pages"))
                 .contains(QString()));
    QCOMPARE(window.context().search().found_pages.size(), exposure_web::FOUND.size());
    const QString console = drained_console(window);
    QVERIFY(
        console.contains(QStringLiteral("🧩 Scan des liens lus dans le navigateur intégré")));
    // The end ran once: nothing left to scan after it.
    QTest::qWait(200);
    QVERIFY(!window.scan_busy());
    QCOMPARE(console.count(QStringLiteral("🧩 Scan des liens lus")),
             drained_console(window).count(QStringLiteral("🧩 Scan des liens lus")));
}

void TestMainWindowBrowser::a_close_ends_a_reading_the_scan_waits_for()
{
    HttpFixture server;
    exposure_web::serve(server);
    auto fixture = std::make_unique<WindowFixture>(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture->window;
    window.set_browser_setup_for_tests(
        google_on_loopback(m_folder.filePath(QStringLiteral("browser-close")), server.port()));
    window.set_engine_reading(0, MainWindow::EngineReading::Browser);
    widget<QLineEdit>(window, "query")->setText(exposure_web::TERM);
    window.search_tab().run_search();
    QTRY_VERIFY_WITH_TIMEOUT(
        drained_console(window).contains(QStringLiteral("✅ Scan contacts terminé.")), 60000);
    QVERIFY(window.browser_readings().panel());
    QVERIFY(window.scan_busy());
    QElapsedTimer closing;
    closing.start();
    QVERIFY(window.close());
    fixture.reset();
    QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
}

void TestMainWindowBrowser::sources_dialog_clears_the_browser_cookies()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    const QString profile = m_folder.filePath(QStringLiteral("browser-cookies"));
    window.set_browser_setup_for_tests({profile, {}, {}});
    widget<QPushButton>(window, "sources_button")->click();
    auto *dialog = widget<SourcesDialog>(window, "sources_dialog");
    QVERIFY(dialog->isVisible());
    QVERIFY(!QDir(profile).exists());
    widget<QPushButton>(*dialog, "sources_clear_cookies")->click();
    // The profile started for it, in its folder.
    QVERIFY(QDir(profile).exists());
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("🧽 Cookies du navigateur effacés."));
    QVERIFY(dialog->isVisible());
}

int main(int argc, char **argv)
{
    const QTemporaryDir folder;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWindowBrowser test(folder);
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window_browser.moc"
