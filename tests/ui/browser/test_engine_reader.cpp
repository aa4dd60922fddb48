#include "config.h"
#include "support/desktop_opener.h"
#include "support/http_fixture.h"
#include "ui/browser/browser_profile.h"
#include "ui/browser/confined_page.h"
#include "ui/browser/engine_reader_dialog.h"
#include "ui/browser/host_confinement.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

QString widget_text(QObject &root, const char *name)
{
    const QLabel *label = root.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
}

} // namespace

// The built-in browser on loopback engines: Chromium reaches every *.localhost name on
// 127.0.0.1 by itself, where the fixture answers by Host header.
class TestEngineReader : public QObject
{
    Q_OBJECT
public:
    // Chromium still writes into a profile's folder a while after the profile is gone: the
    // folders live in `folder`, removed after the application.
    explicit TestEngineReader(const QTemporaryDir &folder) : m_folder(folder) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void confinement_checks_hosts_and_addresses_data();
    void confinement_checks_hosts_and_addresses();
    void script_built_result_pages_are_read_in_turn();
    void consent_page_waits_for_the_person();
    void stop_ends_a_reading_waiting_for_the_person();
    void permissions_pop_ups_and_result_links_stay_out();

private:
    QString url(const QString &host, const QString &path) const
    {
        return m_server->base_url(host) + path;
    }
    QList<RecordedRequest> requests_to(const QString &host) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_server->requests()) {
            if (request.host == host)
                found.append(request);
        }
        return found;
    }

    const QTemporaryDir &m_folder;
    int m_profiles = 0;
    std::unique_ptr<HttpFixture> m_server;
    std::unique_ptr<BrowserProfile> m_profile;
};

void TestEngineReader::init()
{
    m_server = std::make_unique<HttpFixture>();
    m_profile = std::make_unique<BrowserProfile>(
        m_folder.filePath(QStringLiteral("browser-%1").arg(++m_profiles)),
        QStringList {"mojeek.localhost", "yahoo.localhost", "consent.yahoo.localhost"});
    QVERIFY(QTest::qWaitFor([this] { return m_profile->confinement().checked(); }, 5000));
}

void TestEngineReader::cleanup()
{
    m_profile.reset();
    m_server.reset();
}

void TestEngineReader::confinement_checks_hosts_and_addresses_data()
{
    QTest::addColumn<QString>("allowances");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("permitted");
    const QString hosts_allowed = QStringLiteral("127.0.0.0/8");
    QTest::newRow("listed host, loopback allowed")
        << hosts_allowed << "http://mojeek.localhost:8080/search?q=x" << true;
    QTest::newRow("https on a listed host") << hosts_allowed << "https://mojeek.localhost/" << true;
    QTest::newRow("listed host in the user's network")
        << QString() << "http://mojeek.localhost/search" << false;
    QTest::newRow("listed address in the user's network")
        << hosts_allowed << "http://10.0.0.1/" << false;
    QTest::newRow("host not listed") << hosts_allowed << "http://tracker.localhost/t.js" << false;
    QTest::newRow("subdomain of a listed host")
        << hosts_allowed << "http://a.mojeek.localhost/" << false;
    QTest::newRow("other scheme") << hosts_allowed << "ftp://mojeek.localhost/" << false;
    QTest::newRow("data stays in the page") << QString() << "data:text/plain,x" << true;
}

void TestEngineReader::confinement_checks_hosts_and_addresses()
{
    QFETCH(QString, allowances);
    QFETCH(QString, requested);
    QFETCH(bool, permitted);
    HostConfinement confinement({"mojeek.localhost", "10.0.0.1"}, AddressPolicy(allowances));
    QVERIFY(!confinement.permits(QUrl(QStringLiteral("http://mojeek.localhost/"))));
    QSignalSpy checked(&confinement, &HostConfinement::addresses_checked);
    confinement.check_addresses();
    QVERIFY(checked.count() == 1 || checked.wait(5000));
    QCOMPARE(confinement.permits(QUrl(requested)), permitted);
}

void TestEngineReader::script_built_result_pages_are_read_in_turn()
{
    // Nothing in the HTML: the page's script writes the result list, and the page loads a
    // script and an image from another host, which must never be requested.
    const QString links
        = QStringLiteral("<a href=\"%1\">Un</a><p>Premier extrait</p><a href=\"/url?q=%2\">Deux</a>"
                         "<a href=\"/search?q=suite\">Suivant</a>")
              .arg(
                  url("site-one.localhost", "/"),
                  QString::fromLatin1(QUrl::toPercentEncoding(url("site-two.localhost", "/page"))));
    m_server->route(
        "mojeek.localhost", "/search",
        CannedResponse::html(
            QStringLiteral("<html><head><script src=\"%1\"></script></head><body>"
                           "<img src=\"%2\"><div id=\"results\"></div><script>"
                           "document.getElementById('results').innerHTML = '%3';</script>"
                           "</body></html>")
                .arg(url("tracker.localhost", "/t.js"), url("tracker.localhost", "/pixel.png"),
                     links)
                .toUtf8()));
    EngineReaderDialog dialog(*m_profile,
                              {7,
                               QStringLiteral("Mojeek"),
                               {url("mojeek.localhost", "/search?q=camille+martin"),
                                url("mojeek.localhost", "/search?q=%22camille%22")},
                               {"mojeek.localhost"}});
    QSignalSpy pages(&dialog, &EngineReaderDialog::page_read);
    QSignalSpy ended(&dialog, &EngineReaderDialog::ended);
    // Each page's results, with the titles and extracts the page shows.
    QStringList results;
    connect(&dialog, &EngineReaderDialog::results_read, this,
            [&results](int engine, int query, const QList<OrganicResult> &read) {
                for (const OrganicResult &result : read)
                    results.append(QStringLiteral("%1 %2 %3|%4|%5")
                                       .arg(engine)
                                       .arg(query)
                                       .arg(result.url, result.title, result.snippet));
            });
    dialog.show();
    dialog.start();
    QVERIFY(QTest::qWaitFor([&] { return pages.count() == 1; }, 10000));
    QCOMPARE(results,
             QStringList(
                 {QStringLiteral("7 0 %1|Un|Premier extrait").arg(url("site-one.localhost", "/")),
                  QStringLiteral("7 0 %1|Deux|").arg(url("site-two.localhost", "/page"))}));
    QCOMPARE(widget_text(dialog, "browser_query_label"), QStringLiteral("Requête 1/2"));
    QVERIFY(widget_text(dialog, "browser_engine_label").contains("« camille martin »"));
    const QStringList expected {url("site-one.localhost", "/"), url("site-two.localhost", "/page")};
    QCOMPARE(pages.at(0).at(0).toInt(), 7);
    QCOMPARE(pages.at(0).at(1).toStringList(), expected);
    QVERIFY(ended.wait(10000));
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.at(1).at(1).toStringList(), expected);
    QCOMPARE(results.size(), 4);
    QVERIFY(results.at(2).startsWith(QStringLiteral("7 1 ")));
    QCOMPARE(ended.at(0), (QVariantList {7, 2, 4, true}));
    QCOMPARE(widget_text(dialog, "browser_query_label"), QStringLiteral("Requête 2/2"));

    const QList<RecordedRequest> queries = requests_to("mojeek.localhost");
    QCOMPARE(queries.size(), 2);
    QVERIFY(queries[1].received - queries[0].received
            >= std::chrono::milliseconds(ENGINE_REQUEST_INTERVAL_MS));
    QVERIFY(requests_to("tracker.localhost").isEmpty());
    QVERIFY(requests_to("site-one.localhost").isEmpty());
}

void TestEngineReader::consent_page_waits_for_the_person()
{
    m_server->route("yahoo.localhost", "/search",
                    CannedResponse::redirect(url("consent.yahoo.localhost", "/collect").toUtf8()));
    m_server->route(
        "consent.yahoo.localhost", "/collect",
        CannedResponse::html(QStringLiteral("<form method=\"get\" action=\"%1\"><button "
                                            "id=\"agree\">Tout accepter</button></form>")
                                 .arg(url("yahoo.localhost", "/results"))
                                 .toUtf8()));
    m_server->route(
        "yahoo.localhost", "/results",
        CannedResponse::html(
            QStringLiteral("<a href=\"%1\">Un</a>").arg(url("site-one.localhost", "/")).toUtf8()));
    EngineReaderDialog dialog(*m_profile,
                              {4,
                               QStringLiteral("Yahoo"),
                               {url("yahoo.localhost", "/search?p=camille")},
                               {"yahoo.localhost", "consent.yahoo.localhost"}});
    QSignalSpy pages(&dialog, &EngineReaderDialog::page_read);
    QSignalSpy ended(&dialog, &EngineReaderDialog::ended);
    dialog.show();
    dialog.start();
    const QString asked = QStringLiteral("Une vérification est demandée par Yahoo : faites-la "
                                         "ci-dessous, la lecture reprend ensuite.");
    QVERIFY(QTest::qWaitFor([&] { return widget_text(dialog, "browser_status_label") == asked; },
                            10000));
    // The panel waits, and never passes the consent itself.
    QTest::qWait(2 * EngineReaderDialog::SETTLE_MS);
    QVERIFY(pages.isEmpty());
    QVERIFY(requests_to("yahoo.localhost").size() == 1);
    // "⏳ Prolonger l'attente" gives the person more time.
    QVERIFY(widget_text(dialog, "browser_wait_label").startsWith("Attente de la vérification"));
    auto *extend = dialog.findChild<QPushButton *>(QStringLiteral("browser_extend"));
    QVERIFY(extend && extend->isEnabled());
    extend->click();
    const QRegularExpression left(
        QStringLiteral("^Attente de la vérification : encore (\\d+) s\\.$"));
    const QRegularExpressionMatch match = left.match(widget_text(dialog, "browser_wait_label"));
    QVERIFY(match.hasMatch());
    QVERIFY(match.captured(1).toInt() > BROWSER_VERIFICATION_WAIT_S);

    // The person clicks the consent button.
    dialog.page().runJavaScript(QStringLiteral("document.getElementById('agree').click();"));
    QVERIFY(ended.wait(10000));
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.at(0).at(1).toStringList(), QStringList {url("site-one.localhost", "/")});
    QCOMPARE(ended.at(0), (QVariantList {4, 1, 1, true}));
}

void TestEngineReader::stop_ends_a_reading_waiting_for_the_person()
{
    m_server->route("mojeek.localhost", "/search",
                    CannedResponse::html("<form id=\"captcha-form\" action=\"/sorry\">"
                                         "<button>Je ne suis pas un robot</button></form>"));
    EngineReaderDialog dialog(
        *m_profile,
        {7,
         QStringLiteral("Mojeek"),
         {url("mojeek.localhost", "/search?q=a"), url("mojeek.localhost", "/search?q=b")},
         {"mojeek.localhost"}});
    QSignalSpy ended(&dialog, &EngineReaderDialog::ended);
    dialog.show();
    dialog.start();
    QVERIFY(QTest::qWaitFor(
        [&] { return widget_text(dialog, "browser_status_label").startsWith("Une vérification"); },
        10000));
    dialog.findChild<QPushButton *>(QStringLiteral("browser_stop"))->click();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0), (QVariantList {7, 0, 0, false}));
    QCOMPARE(widget_text(dialog, "browser_status_label"), QStringLiteral("Lecture arrêtée."));
    QTest::qWait(ENGINE_REQUEST_INTERVAL_MS);
    QCOMPARE(requests_to("mojeek.localhost").size(), 1);
}

void TestEngineReader::permissions_pop_ups_and_result_links_stay_out()
{
    m_server->route(
        "mojeek.localhost", "/asks",
        CannedResponse::html(
            QStringLiteral("<a id=\"result\" href=\"%1\">Résultat</a><script>"
                           "window.open('%2');"
                           "navigator.geolocation.getCurrentPosition("
                           "  function () { document.title = 'accordé'; },"
                           "  function (error) { document.title = 'refusé ' + error.code; });"
                           "</script>")
                .arg(url("site-one.localhost", "/"), url("mojeek.localhost", "/popup"))
                .toUtf8()));
    HostConfinement confinement({"mojeek.localhost"}, AddressPolicy(QStringLiteral("127.0.0.0/8")));
    confinement.check_addresses();
    QVERIFY(QTest::qWaitFor([&] { return confinement.checked(); }, 5000));
    ConfinedPage page(m_profile->profile(), confinement);
    // Chromium asks for a permission only for a page that is shown.
    QWebEngineView view;
    view.setPage(&page);
    view.show();
    QSignalSpy asked(&page, &QWebEnginePage::featurePermissionRequested);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    DesktopOpener desktop({"http", "https"});
    page.load(QUrl(url("mojeek.localhost", "/asks")));
    QVERIFY(loaded.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(page.title(), QStringLiteral("refusé 1"), 10000);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(1).value<QWebEnginePage::Feature>(), QWebEnginePage::Geolocation);

    // A result link the person follows opens in the desktop's browser, not in the panel.
    page.runJavaScript(QStringLiteral("document.getElementById('result').click();"));
    QTRY_COMPARE_WITH_TIMEOUT(desktop.opened.size(), 1, 10000);
    QCOMPARE(desktop.opened.at(0), QUrl(url("site-one.localhost", "/")));
    QCOMPARE(page.url(), QUrl(url("mojeek.localhost", "/asks")));
    QTest::qWait(200);
    QVERIFY(requests_to("site-one.localhost").isEmpty());
    for (const RecordedRequest &request : requests_to("mojeek.localhost"))
        QCOMPARE(request.path, QStringLiteral("/asks"));
}

int main(int argc, char **argv)
{
    const QTemporaryDir folder;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestEngineReader test(folder);
    return QTest::qExec(&test, argc, argv);
}

#include "test_engine_reader.moc"
