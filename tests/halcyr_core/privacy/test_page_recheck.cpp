// Pages read again against a loopback server: one outcome per page on the owner's thread,
// in queue order within a host, one request in flight per host and hosts in parallel, a
// failing host's other pages answered without a GET, and the GETs cut short on destruction.

#include "privacy/page_recheck.h"
#include "support/http_fixture.h"
#include "web/curl_http_client.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <chrono>
#include <memory>

using Kind = RemovalVerification::Kind;

namespace {

using namespace std::chrono_literals;

const QString PHONE = QStringLiteral("06 12 34 56 78");
const QDate DAY(2026, 3, 7);
const HttpHeaders HEADERS {{"User-Agent", "Ombrelis-Test/1"}};

QByteArray page(const QByteArray &body)
{
    return "<html><head><title>Fiche</title></head><body>" + body + "</body></html>";
}

PageRecheck::Page phone_page(const QString &url)
{
    return {url, {TermForms(PHONE)}};
}

PageRecheck::Transport transport(quint16 port, int timeout_seconds = 5)
{
    return {CurlHttpClient::loopback(port), HEADERS, timeout_seconds};
}

// The outcomes reported, in order, and the thread each came on.
struct Reports
{
    explicit Reports(PageRecheck &recheck)
    {
        QObject::connect(&recheck, &PageRecheck::verified, &recheck,
                         [this](const RemovalVerification &verification) {
                             urls.append(verification.url());
                             kinds.append(verification.kind());
                             texts.append(verification.status_text());
                             on_gui_thread &= QThread::currentThread() == qApp->thread();
                         });
    }
    QStringList urls;
    QList<Kind> kinds;
    QStringList texts;
    bool on_gui_thread = true;
};

// Requests the server received for `host`, in arrival order.
QList<RecordedRequest> requests_to(const HttpFixture &server, const QString &host)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : server.requests()) {
        if (request.host == host)
            found.append(request);
    }
    return found;
}

} // namespace

class TestPageRecheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void each_page_gets_its_outcome_in_host_order();
    void one_request_in_flight_per_host_and_hosts_in_parallel();
    void failing_host_gives_its_other_pages_the_same_outcome_data();
    void failing_host_gives_its_other_pages_the_same_outcome();
    void destruction_cuts_the_gets_in_flight_short();
};

void TestPageRecheck::each_page_gets_its_outcome_in_host_order()
{
    HttpFixture server;
    server.route("annuaire.fr", "/present", CannedResponse::html(page("Tél. 06.12.34.56.78")));
    server.route("annuaire.fr", "/retiree", CannedResponse::html(page("Fiche retirée.")));
    server.route("annuaire.fr", "/disparue", CannedResponse::html("Gone", 410));
    server.route("forum.fr", "/fil", CannedResponse::html(page("Rien ici.")));
    PageRecheck recheck(transport(server.port()));
    Reports reports(recheck);
    QSignalSpy idle(&recheck, &PageRecheck::idle);

    const QStringList urls = {
        QStringLiteral("https://annuaire.fr/present"),
        QStringLiteral("https://forum.fr/fil"),
        QStringLiteral("https://annuaire.fr/retiree"),
        QStringLiteral("https://annuaire.fr/disparue"),
    };
    QVERIFY(recheck.is_idle());
    recheck.check(
        {phone_page(urls[0]), phone_page(urls[1]), phone_page(urls[2]), phone_page(urls[3])}, DAY);
    QVERIFY(!recheck.is_idle());
    QVERIFY(recheck.is_checking(urls[3]));
    QVERIFY(!recheck.is_checking(QStringLiteral("https://annuaire.fr/autre")));

    QVERIFY(idle.wait(10000));
    QCOMPARE(idle.size(), 1);
    QCOMPARE(reports.urls.size(), 4);
    QVERIFY(reports.on_gui_thread);
    QVERIFY(recheck.is_idle());
    QVERIFY(!recheck.is_checking(urls[3]));
    // One host's pages in the order given; the other host's page anywhere among them.
    QStringList annuaire = reports.urls;
    annuaire.removeOne(urls[1]);
    QCOMPARE(annuaire, (QStringList {urls[0], urls[2], urls[3]}));
    const auto kind_of
        = [&reports](const QString &url) { return reports.kinds.at(reports.urls.indexOf(url)); };
    QCOMPARE(kind_of(urls[0]), Kind::StillThere);
    QCOMPARE(kind_of(urls[1]), Kind::Removed);
    QCOMPARE(kind_of(urls[2]), Kind::Removed);
    QCOMPARE(kind_of(urls[3]), Kind::Gone);
    QCOMPARE(reports.texts.at(reports.urls.indexOf(urls[3])),
             "✅ Vérifié le 07/03/2026 : la page " + urls[3] + " n'existe plus.");
    // Each page read with the transport's headers; a page that seems removed or gone read
    // again at once, as a browser would.
    const auto reads = [&server](const QString &host) {
        QStringList paths;
        for (const RecordedRequest &request : requests_to(server, host)) {
            const QByteArray agent = request.header("User-Agent");
            if (agent == PageRecheck::BROWSER_HEADERS.first().second)
                paths.append(request.path + QStringLiteral(" (navigateur)"));
            else if (agent == "Ombrelis-Test/1")
                paths.append(request.path);
            else
                paths.append(QStringLiteral("?"));
        }
        return paths;
    };
    QCOMPARE(reads(QStringLiteral("annuaire.fr")),
             (QStringList {"/present", "/retiree", "/retiree (navigateur)", "/disparue",
                           "/disparue (navigateur)"}));
    QCOMPARE(reads(QStringLiteral("forum.fr")), (QStringList {"/fil", "/fil (navigateur)"}));
}

void TestPageRecheck::one_request_in_flight_per_host_and_hosts_in_parallel()
{
    HttpFixture server;
    constexpr auto DELAY = 300ms;
    // Pages that still show the number, read once each.
    CannedResponse slow = CannedResponse::html(page("Tél. 0612345678"));
    slow.delay = DELAY;
    for (const char *path : {"/1", "/2", "/3"})
        server.route("annuaire.fr", path, slow);
    server.route("forum.fr", "/fil", slow);
    PageRecheck recheck(transport(server.port()));
    QSignalSpy idle(&recheck, &PageRecheck::idle);

    // The second run's page of the busy host waits for the first run's pages.
    recheck.check({phone_page(QStringLiteral("https://annuaire.fr/1")),
                   phone_page(QStringLiteral("https://annuaire.fr/2"))},
                  DAY);
    recheck.check({phone_page(QStringLiteral("https://annuaire.fr/3")),
                   phone_page(QStringLiteral("https://forum.fr/fil"))},
                  DAY);
    QVERIFY(idle.wait(10000));

    const QList<RecordedRequest> annuaire = requests_to(server, QStringLiteral("annuaire.fr"));
    QCOMPARE(annuaire.size(), 3);
    QStringList paths;
    for (const RecordedRequest &request : annuaire)
        paths.append(request.path);
    QCOMPARE(paths, (QStringList {"/1", "/2", "/3"}));
    for (int i = 1; i < annuaire.size(); ++i)
        QVERIFY2(annuaire[i].received - annuaire[i - 1].received >= DELAY,
                 "a request to the host started before the previous one was answered");
    const QList<RecordedRequest> forum = requests_to(server, QStringLiteral("forum.fr"));
    QCOMPARE(forum.size(), 1);
    QVERIFY2(forum[0].received - annuaire[0].received < DELAY,
             "the second host waited for the first one");
}

void TestPageRecheck::failing_host_gives_its_other_pages_the_same_outcome_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("reason");
    QTest::newRow("429") << false << QStringLiteral("trop de requêtes (HTTP 429)");
    QTest::newRow("connection refused") << true << describe(HttpFailure::ConnectionFailed);
}

void TestPageRecheck::failing_host_gives_its_other_pages_the_same_outcome()
{
    QFETCH(bool, refused);
    QFETCH(QString, reason);
    auto server = std::make_unique<HttpFixture>();
    server->route("annuaire.fr", "/1", CannedResponse::html("Too many", 429));
    server->route("annuaire.fr", "/2", CannedResponse::html(page("Tél. 0612345678")));
    server->route("forum.fr", "/fil", CannedResponse::html(page("Tél. 0612345678")));
    const quint16 port = server->port();
    if (refused)
        server.reset();
    PageRecheck recheck(transport(port));
    Reports reports(recheck);
    QSignalSpy idle(&recheck, &PageRecheck::idle);

    const QString first = QStringLiteral("https://annuaire.fr/1");
    const QString second = QStringLiteral("https://annuaire.fr/2");
    recheck.check({phone_page(first), phone_page(second)}, DAY);
    QVERIFY(idle.wait(10000));

    QCOMPARE(reports.urls, (QStringList {first, second}));
    QCOMPARE(reports.kinds, (QList<Kind> {Kind::Unreadable, Kind::Unreadable}));
    QCOMPARE(reports.texts.at(1),
             "⚠ Vérification impossible pour " + second + " : " + reason + ".");
    if (server) {
        QCOMPARE(requests_to(*server, QStringLiteral("annuaire.fr")).size(), 1);
        // A later run asks the host again.
        recheck.check({phone_page(second)}, DAY);
        QVERIFY(idle.wait(10000));
        QCOMPARE(reports.kinds.last(), Kind::StillThere);
    }
}

void TestPageRecheck::destruction_cuts_the_gets_in_flight_short()
{
    HttpFixture server;
    server.route("annuaire.fr", "/fige", CannedResponse::hang());
    server.route("forum.fr", "/fige", CannedResponse::hang());
    int reported = 0;
    QObject receiver;
    QElapsedTimer clock;
    {
        PageRecheck recheck(transport(server.port(), 60));
        connect(&recheck, &PageRecheck::verified, &receiver, [&reported] { ++reported; });
        recheck.check({phone_page(QStringLiteral("https://annuaire.fr/fige")),
                       phone_page(QStringLiteral("https://annuaire.fr/suivante")),
                       phone_page(QStringLiteral("https://forum.fr/fige"))},
                      DAY);
        QTRY_COMPARE(server.requests().size(), 2);
        clock.start();
    }
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QTest::qWait(300);
    QCOMPARE(reported, 0);
    QCOMPARE(server.requests().size(), 2);
}

QTEST_GUILESS_MAIN(TestPageRecheck)
#include "test_page_recheck.moc"
