/*
 * Runs EmailScanWorker on its own thread with a ContactFinder that uses the curl client, while an
 * HTTP fixture answers for the hosts. A recorder turns the worker's signals into strings. Each
 * test starts the thread, waits for the end, then compares those strings and the list of requests
 * the server received.
 */
#include "scan_worker_harness.h"
#include "support/http_fixture.h"

#include "contacts/curl_http_client.h"

#include <QtTest>

// The worker driving the real contact finder against a loopback server that plays a
// search engine and two sites.
class TestScanWorkerHttp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scans_engine_page_and_site();
    void url_rejected_by_finder_ends_scan();
};

void TestScanWorkerHttp::scans_engine_page_and_site()
{
    HttpFixture server;
    // The first link leads back to the engine's own host, the second to site A. The request total
    // checked at the end leaves no room for a fetch of the preferences page.
    server.route("www.google.com", "/search",
                 CannedResponse::html("<a href=\"https://www.google.com/preferences\">Réglages</a>"
                                      "<a href=\"https://www.site-a.fr/\">Site A</a>"));
    // Only /contact is routed for site A, so its contacts must be found without a canned home
    // page. The e-mail is in mixed case here and expected in lower case below.
    server.route("www.site-a.fr", "/contact",
                 CannedResponse::html("<p>Écrivez à Contact@Site-A.fr</p>"
                                      "<p>Tél : 04 72 10 30 30</p>"
                                      "<p>12 rue des Lilas, 75011 Paris</p>"));
    server.route("site-b.fr", "/", CannedResponse::html("<p>Bienvenue</p>"));

    const ContactFinder finder(5, CurlHttpClient::loopback(server.port()));
    const QString engine_url = QStringLiteral("https://www.google.com/search?q=camille");
    const QString site_url = QStringLiteral("https://site-b.fr/");
    EmailScanWorker worker({engine_url, site_url, engine_url}, finder);
    // The recorder exists before start(), so the first events are not missed. Locals are destroyed
    // in reverse order: the thread wrapper goes before the worker and the finder.
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();
    QVERIFY(scan.wait_finished(recorder));

    // Contacts of the linked site are attributed to the engine page and its domain.
    const QString g = QStringLiteral("google.com");
    QCOMPARE(recorder.of("email_found"),
             QStringList{ScanRecorder::event("email_found", {"contact@site-a.fr", engine_url, g})});
    QCOMPARE(recorder.of("phone_found"),
             QStringList{ScanRecorder::event("phone_found", {"04 72 10 30 30", engine_url, g})});
    QCOMPARE(recorder.of("address_found"),
             QStringList{ScanRecorder::event("address_found",
                                             {"12 rue des Lilas, 75011 Paris", engine_url, g})});

    // The engine line plus the first 8 pages of the linked site; all 29 pages of site B.
    QStringList summaries = recorder.of("domain_summary");
    // Sorted so that the check does not depend on which domain was summed up first.
    summaries.sort();
    QCOMPARE(summaries,
             (QStringList{ScanRecorder::event("domain_summary", {g, "9", "1", "1", "1"}),
                          ScanRecorder::event("domain_summary", {"site-b.fr", "29", "0", "0", "0"})}));
    QCOMPARE(recorder.of("progress")
                 .filter(QStringLiteral("Aucun contact fiable extrait pour ce domaine."))
                 .size(),
             1);

    QVERIFY(recorder.of("error").isEmpty());
    const QStringList events = recorder.events;
    QCOMPARE(events.mid(events.size() - 3),
             (QStringList{ScanRecorder::event("percent", {"100"}),
                          ScanRecorder::event("eta", {"Recherche terminée"}),
                          ScanRecorder::event("finished", {"1"})}));

    // The repeated engine URL was scanned once: one result page, 29 pages per site.
    QCOMPARE(server.requests().size(), 1 + 29 + 29);
}

// The URL opens an IPv6 bracket and never closes it, so it cannot be parsed. The scan must report
// an error and finish with 0, without a single request.
void TestScanWorkerHttp::url_rejected_by_finder_ends_scan()
{
    HttpFixture server;
    const ContactFinder finder(5, CurlHttpClient::loopback(server.port()));
    EmailScanWorker worker({QStringLiteral("https://[::1/contact")}, finder);
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();
    QVERIFY(scan.wait_finished(recorder));

    const QStringList events = recorder.events;
    // QCOMPARE leaves the test on a mismatch, so the indexes 4 to 6 used below exist.
    QCOMPARE(events.size(), 7);
    // The prefix "error: " is 7 characters long, so a longer string proves that the error carries
    // a message.
    QVERIFY2(events[4].startsWith(QStringLiteral("error: ")) && events[4].size() > 7,
             qPrintable(events[4]));
    QCOMPARE(events.mid(5), (QStringList{ScanRecorder::event("eta", {"Erreur scan"}),
                                         ScanRecorder::event("finished", {"0"})}));
    QVERIFY(server.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestScanWorkerHttp)
#include "test_scan_worker_http.moc"
