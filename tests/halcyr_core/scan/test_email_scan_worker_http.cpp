#include "support/engine_answers.h"
#include "support/exposure_web.h"
#include "support/http_fixture.h"
#include "support/scan_worker_harness.h"

#include "web/curl_http_client.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

// The worker driving the real contact finder against a loopback server that plays a
// search engine and two sites.
class TestScanWorkerHttp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scans_engine_page_and_site();
    void url_rejected_by_finder_is_its_error_line();
    void stop_ends_the_scan_after_the_gets_in_flight();
    void stop_cuts_the_gets_in_flight_short();
    void scans_every_engine_answer();
    void stop_ends_a_wait_for_an_engine_host();
    void reports_each_page_that_shows_the_term_once();
    void tells_how_many_pages_were_read_without_the_term();
};

void TestScanWorkerHttp::scans_engine_page_and_site()
{
    HttpFixture server;
    server.route("www.google.com", "/search",
                 CannedResponse::html("<a href=\"https://www.google.com/preferences\">Réglages</a>"
                                      "<a href=\"https://www.site-a.fr/\">Site A</a>"));
    server.route("www.site-a.fr", "/contact",
                 CannedResponse::html("<p>Écrivez à Contact@Site-A.fr</p>"
                                      "<p>Tél : 04 72 10 30 30</p>"
                                      "<p>12 rue des Lilas, 75011 Paris</p>"));
    server.route("site-b.fr", "/", CannedResponse::html("<p>Bienvenue</p>"));

    const auto finder
        = std::make_shared<const ContactFinder>(2, CurlHttpClient::loopback(server.port()));
    const QString engine_url = QStringLiteral("https://www.google.com/search?q=camille");
    const QString site_url = QStringLiteral("https://site-b.fr/");
    EmailScanWorker worker({engine_url, site_url, engine_url}, finder);
    ScanRecorder recorder(worker);
    QSignalSpy lines(&worker.events(), &ScanEvents::progress);
    QSignalSpy etas(&worker.events(), &ScanEvents::eta);
    QSignalSpy percents(&worker.events(), &ScanEvents::percent);
    QSignalSpy summaries_spy(&worker.events(), &ScanEvents::domain_summary);
    QSignalSpy emails(&worker.events(), &ScanEvents::email_found);
    QSignalSpy phones(&worker.events(), &ScanEvents::phone_found);
    QSignalSpy addresses(&worker.events(), &ScanEvents::address_found);
    QSignalSpy finished(&worker.events(), &ScanEvents::finished);
    ScanThread scan(worker);
    scan.start();
    QVERIFY(scan.wait_finished(recorder));

    // Two distinct URLs: two opening lines, then per URL a separator, an analysis line and
    // a counts line, plus the engine line of the result page, the no-contact line of site B
    // and the engines' summary.
    QCOMPARE(lines.size(), 2 + 2 * 3 + 1 + 1 + 1);
    QCOMPARE(etas.size(), 1 + 2 + 1);
    QCOMPARE(percents.size(), 1 + 2 + 1);
    QCOMPARE(summaries_spy.size(), 2);
    QCOMPARE(emails.size(), 1);
    QCOMPARE(phones.size(), 1);
    QCOMPARE(addresses.size(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<ScanOutcome>(), ScanOutcome::completed());
    QCOMPARE(finished.at(0).at(1).toInt(), 1);
    const QList<QVariant> summary = summaries_spy.at(0);
    QCOMPARE(summary.size(), 5);
    QCOMPARE(summary.at(0).typeId(), QMetaType::QString);
    for (int i = 1; i < 5; ++i)
        QCOMPARE(summary.at(i).typeId(), QMetaType::Int);

    const QString g = QStringLiteral("google.com");
    // Within one finished URL: separator, analysis line, counts, engine line, summary, then
    // contacts.
    const QStringList events_so_far = recorder.events();
    const qsizetype at
        = events_so_far.indexOf(ScanRecorder::event("domain_summary", {g, "9", "1", "1", "1"}));
    QVERIFY(at >= 4);
    QCOMPARE(events_so_far.at(at - 4),
             ScanRecorder::event("progress", {QStringLiteral("────────────────────────────")}));
    QVERIFY(events_so_far.at(at - 3).endsWith(QStringLiteral(" — google.com")));
    QCOMPARE(events_so_far.at(at - 2),
             ScanRecorder::event("progress",
                                 {QStringLiteral("   Pages : 9 | Emails : 1 | "
                                                 "Téléphones : 1 | Adresses : 1")}));
    QCOMPARE(events_so_far.at(at - 1),
             ScanRecorder::event("progress",
                                 {QStringLiteral("   Moteur Google : 1 lien(s) exploitable(s).")}));
    // Each contact goes to the page and the site it was read on, never to the engine.
    const QString contact_page = QStringLiteral("https://www.site-a.fr/contact");
    const QString a = QStringLiteral("site-a.fr");
    QCOMPARE(
        events_so_far.mid(at + 1, 4),
        (QStringList {
            ScanRecorder::event("page_found",
                                {"https://www.site-a.fr/", a, "Site A", "", "Google", engine_url}),
            ScanRecorder::event("email_found", {"contact@site-a.fr", contact_page, a}),
            ScanRecorder::event("phone_found", {"04 72 10 30 30", contact_page, a}),
            ScanRecorder::event("address_found",
                                {"12 rue des Lilas, 75011 Paris", contact_page, a})}));

    // The engine line plus the first 8 pages of the linked site; all 29 pages of site B.
    QStringList summaries = recorder.of("domain_summary");
    summaries.sort();
    QCOMPARE(
        summaries,
        (QStringList {ScanRecorder::event("domain_summary", {g, "9", "1", "1", "1"}),
                      ScanRecorder::event("domain_summary", {"site-b.fr", "29", "0", "0", "0"})}));
    QCOMPARE(recorder.of("progress")
                 .filter(QStringLiteral("Aucun contact fiable extrait pour ce domaine."))
                 .size(),
             1);

    QVERIFY(recorder.of("progress").filter(QStringLiteral("⚠ Erreur sur")).isEmpty());
    const QStringList events = recorder.events();
    QCOMPARE(events.mid(events.size() - 3),
             (QStringList {ScanRecorder::event("percent", {"100"}),
                           ScanRecorder::event("eta", {"Recherche terminée"}),
                           ScanRecorder::event("finished", {"completed", "1"})}));

    // The repeated engine URL was scanned once: one result page, 29 pages per site.
    QCOMPARE(server.requests().size(), 1 + 29 + 29);
}

// The finder's refusal is that URL's error line, and the scan ends as completed.
void TestScanWorkerHttp::url_rejected_by_finder_is_its_error_line()
{
    HttpFixture server;
    const auto finder
        = std::make_shared<const ContactFinder>(2, CurlHttpClient::loopback(server.port()));
    const QString url = QStringLiteral("https://[::1/contact");
    EmailScanWorker worker({url}, finder);
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();
    QVERIFY(scan.wait_finished(recorder));

    const QStringList events = recorder.events();
    QCOMPARE(events.size(), 10);
    QCOMPARE(events.mid(4, 2),
             (QStringList {ScanRecorder::event("percent", {"100"}),
                           ScanRecorder::event("eta", {"Recherche terminée"})}));
    const QString error_line = ScanRecorder::event("progress", {"   ⚠ Erreur sur " + url + " : "});
    QVERIFY2(events[6].startsWith(error_line) && events[6].size() > error_line.size(),
             qPrintable(events[6]));
    QCOMPARE(events.mid(7),
             (QStringList {ScanRecorder::event("percent", {"100"}),
                           ScanRecorder::event("eta", {"Recherche terminée"}),
                           ScanRecorder::event("finished", {"completed", "0"})}));
    QVERIFY(server.requests().isEmpty());
}

// Pages that would hold the scan for their 30 s time-out: the stop cuts the GETs in flight
// short and the scan ends at once, with its stop lines.
void TestScanWorkerHttp::stop_cuts_the_gets_in_flight_short()
{
    HttpFixture server;
    QStringList urls;
    for (int i = 1; i <= 3; ++i) {
        const QString host = QStringLiteral("fige-%1.fr").arg(i);
        server.route(host, "/", CannedResponse::hang());
        urls.append(QStringLiteral("https://%1/").arg(host));
    }
    const auto finder
        = std::make_shared<const ContactFinder>(30, CurlHttpClient::loopback(server.port()));
    EmailScanWorker worker(urls, finder, 80, 2);
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();

    QTRY_COMPARE(server.requests().size(), 2);
    QElapsedTimer clock;
    clock.start();
    worker.stop();
    QVERIFY(scan.wait_finished(recorder, 10000));

    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(recorder.events().contains(ScanRecorder::event(
        "progress", {QStringLiteral("⏹ Scan arrêté : 0/3 sources analysées.")})));
}

// Every page of these sites hangs; after stop() the scan ends as soon as the GETs in
// flight end: no further page is fetched and no later URL is started.
void TestScanWorkerHttp::stop_ends_the_scan_after_the_gets_in_flight()
{
    HttpFixture server;
    QStringList urls;
    for (int i = 1; i <= 6; ++i) {
        const QString host = QStringLiteral("muet-%1.fr").arg(i);
        for (const QString &page : ContactFinder::CANDIDATE_PATHS)
            server.route(host, page, CannedResponse::hang());
        urls.append(QStringLiteral("https://%1/").arg(host));
    }
    const auto finder
        = std::make_shared<const ContactFinder>(2, CurlHttpClient::loopback(server.port()));
    EmailScanWorker worker(urls, finder, 80, 2);
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();

    QTRY_COMPARE(server.requests().size(), 2);
    worker.stop();
    const QString stopped = ScanRecorder::event("progress", {QStringLiteral("⛔ Scan arrêté.")});
    QTRY_VERIFY(recorder.events().contains(stopped));
    QVERIFY(scan.wait_finished(recorder));

    QCOMPARE(server.requests().size(), 2);
    // The stop ended the wait for results at once: nothing completed before the line.
    const QStringList events = recorder.events();
    QCOMPARE(events.size(), 4 + 2 + 2);
    QCOMPARE(events.at(4), stopped);
    QCOMPARE(events.at(5),
             ScanRecorder::event("progress",
                                 {QStringLiteral("⏹ Scan arrêté : 0/6 sources analysées.")}));
    QCOMPARE(events.mid(6),
             (QStringList {ScanRecorder::event("eta", {"Recherche terminée"}),
                           ScanRecorder::event("finished", {"stopped 0/6", "0"})}));
}

// Every engine's answer, with a second URL for the engines that answer CAPTCHA and 429:
// one engine line per URL, the blocked engines asked only once, the engines' summary, the
// engine-table rows and the tally before `finished`.
void TestScanWorkerHttp::scans_every_engine_answer()
{
    HttpFixture server;
    route_engine_answers(server);
    QStringList urls;
    for (const EngineAnswer &engine : engine_answers())
        urls.append(engine.url);
    urls.append(QStringLiteral("https://%1/search?q=autre").arg(GOOGLE_HOST));
    urls.append(QStringLiteral("https://%1/search?q=autre").arg(BING_HOST));
    const auto finder
        = std::make_shared<const ContactFinder>(2, CurlHttpClient::loopback(server.port()));
    QuickWorker worker(urls, finder, 3, 5000, std::chrono::milliseconds(1));
    ScanRecorder recorder(worker, true);
    ScanThread scan(worker);
    scan.start();
    QVERIFY(scan.wait_finished(recorder));

    const auto line = [](const QString &text) { return ScanRecorder::event("progress", {text}); };
    QStringList engine_lines;
    const QStringList events = recorder.events();
    for (qsizetype i = 1; i < events.size(); ++i) {
        if (events[i - 1].startsWith(line(QStringLiteral("   Pages : "))))
            engine_lines.append(events[i]);
    }
    engine_lines.sort();
    QStringList expected {
        "   ⚠ Moteur Google : vérification anti-robot (CAPTCHA) — résultats non lus.",
        "   ⏸ Moteur Google : suspendu pour ce scan (CAPTCHA) — requête non envoyée.",
        "   ⚠ Moteur Bing : trop de requêtes (HTTP 429) — résultats non lus.",
        "   ⏸ Moteur Bing : suspendu pour ce scan (HTTP 429) — requête non envoyée.",
        "   Moteur DuckDuckGo : 1 lien(s) exploitable(s).",
        "   ⚠ Moteur Qwant : résultats chargés par JavaScript — illisibles sans navigateur.",
        "   ⚠ Moteur Yahoo : page de consentement — résultats non lus.",
        "   ⚠ Moteur Brave : accès refusé (HTTP 403) — résultats non lus.",
        "   Moteur Startpage : aucun résultat pour cette requête.",
        "   Moteur Mojeek : 2 lien(s) exploitable(s).",
        "   Moteur Ecosia : 1 lien(s) exploitable(s).",
        "   Moteur WebCrawler : 1 lien(s) exploitable(s).",
    };
    for (QString &text : expected)
        text = line(text);
    expected.sort();
    QCOMPARE(engine_lines, expected);

    // Google's one GET followed its redirect to the CAPTCHA page; Bing's was its only one.
    int google = 0;
    int bing = 0;
    for (const RecordedRequest &request : server.requests()) {
        google += request.host == GOOGLE_HOST ? 1 : 0;
        bing += request.host == BING_HOST ? 1 : 0;
    }
    QCOMPARE(google, 2);
    QCOMPARE(bing, 1);

    const auto hint = [&](const char *engine) {
        return line(QStringLiteral("   💡 %1 n'a servi aucune page lisible : une source à clé (⚙ "
                                   "Sources) lit le web sans ce blocage.")
                        .arg(QLatin1String(engine)));
    };
    QCOMPARE(events.mid(events.size() - 11),
             (QStringList {line("Bilan des moteurs : 5 lu(s), 5 non lu(s) sur 10."),
                           line("   Non lus : Google (CAPTCHA), Bing (HTTP 429), Qwant "
                                "(JavaScript), Yahoo (consentement), Brave (HTTP 403)"),
                           hint("Google"), hint("Bing"), hint("Qwant"), hint("Yahoo"),
                           hint("Brave"), ScanRecorder::event("percent", {"100"}),
                           ScanRecorder::event("eta", {"Recherche terminée"}),
                           // 10 result pages and 5 sites of 29 pages requested; 5 result
                           // pages and the 5 sites' home pages read; 5 e-mail addresses.
                           ScanRecorder::event("scan_tally", {"10", "155", "5"}),
                           ScanRecorder::event("finished", {"completed", "5"})}));

    QMap<QString, QString> rows; // last row of each engine
    for (const QString &event : recorder.of("engine_updated"))
        rows.insert(event.section(QStringLiteral(" | "), 0, 0), event);
    QCOMPARE(
        rows.values(),
        (QStringList {
            ScanRecorder::event("engine_updated", {"0", "Google", "1", "0", "0", "suspendu"}),
            ScanRecorder::event("engine_updated", {"1", "Bing", "1", "0", "0", "suspendu"}),
            ScanRecorder::event("engine_updated", {"2", "DuckDuckGo", "1", "1", "1", "OK"}),
            ScanRecorder::event("engine_updated", {"3", "Qwant", "1", "0", "0", "JavaScript"}),
            ScanRecorder::event("engine_updated", {"4", "Yahoo", "1", "0", "0", "consentement"}),
            ScanRecorder::event("engine_updated", {"5", "Brave", "1", "0", "0", "suspendu"}),
            ScanRecorder::event("engine_updated",
                                {"6", "Startpage", "1", "1", "0", "aucun résultat"}),
            ScanRecorder::event("engine_updated", {"7", "Mojeek", "1", "1", "2", "OK"}),
            ScanRecorder::event("engine_updated", {"8", "Ecosia", "1", "1", "1", "OK"}),
            ScanRecorder::event("engine_updated", {"9", "WebCrawler", "1", "1", "1", "OK"}),
        }));
}

// A crawl waiting for its turn on an engine host (here a whole minute) ends at the stop; the
// contacts reported before it stay reported.
void TestScanWorkerHttp::stop_ends_a_wait_for_an_engine_host()
{
    HttpFixture server;
    server.route(GOOGLE_HOST, "/search",
                 CannedResponse::html("<a href=\"/url?q=https://site-a.fr/\">A</a>"));
    server.route("site-a.fr", "/", CannedResponse::html("<p>contact@site-a.fr</p>"));
    const auto finder
        = std::make_shared<const ContactFinder>(2, CurlHttpClient::loopback(server.port()));
    QuickWorker worker(
        {"https://www.google.com/search?q=un", "https://www.google.com/search?q=deux"}, finder, 2,
        5000, std::chrono::minutes(1));
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();

    // The crawls run at idle priority: on a loaded machine the first one may take a while.
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.of("email_found").isEmpty(), 30000);
    QElapsedTimer clock;
    clock.start();
    worker.stop();
    QVERIFY(scan.wait_finished(recorder));
    // Well under the minute the second crawl would otherwise wait.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));

    QVERIFY(recorder.events().contains(ScanRecorder::event(
        "progress", {QStringLiteral("⏹ Scan arrêté : 1/2 sources analysées.")})));
    QCOMPARE(recorder.of("email_found").size(), 1);
    int google = 0;
    for (const RecordedRequest &request : server.requests())
        google += request.host == GOOGLE_HOST ? 1 : 0;
    QCOMPARE(google, 1);
}

namespace {

QStringList sorted_copy(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// The loopback web scanned with its term, from the result page and from one of the sites
// it links to, whose home page shows the term: that page is reported once.
void TestScanWorkerHttp::reports_each_page_that_shows_the_term_once()
{
    HttpFixture server;
    exposure_web::serve(server);
    const auto finder
        = std::make_shared<const ContactFinder>(2, CurlHttpClient::loopback(server.port()));
    EmailScanWorker worker({exposure_web::RESULT_URL, exposure_web::LISTING_HOME}, finder,
                           SCAN_MAX_URLS, 1);
    worker.set_term(std::make_shared<const TermForms>(exposure_web::TERM));
    ScanRecorder recorder(worker, true);
    ScanThread scan(worker);
    scan.start();
    QVERIFY(scan.wait_finished(recorder));

    const QStringList events = recorder.events();
    const auto progress
        = [](const QString &line) { return ScanRecorder::event("progress", {line}); };
    const auto found_line = [&](const QString &url, const QString &text) {
        return progress(QStringLiteral("   🎯 Identifiant trouvé sur %1 : « %2 »").arg(url, text));
    };
    // In the result page's block: after the engine line, before the contacts.
    const qsizetype engine_line
        = events.indexOf(progress(QStringLiteral("   Moteur Google : 5 lien(s) exploitable(s).")));
    QVERIFY(engine_line > 0);
    const QString g = QStringLiteral("google.com");
    QCOMPARE(events.mid(engine_line + 1, 2),
             (QStringList {
                 found_line(exposure_web::LISTING, "06 12 34 56 78"),
                 ScanRecorder::event("evidence_found",
                                     {exposure_web::TERM, exposure_web::LISTING, "annuaire-a.fr",
                                      "phone", "06 12 34 56 78", "Fiche de Camille"})}));
    const QStringList found_lines = recorder.of("progress").filter(QStringLiteral("🎯 Identifiant"));
    QCOMPARE(found_lines,
             (QStringList {found_line(exposure_web::LISTING, "06 12 34 56 78"),
                           found_line(exposure_web::LISTING_HOME, "0612345678"),
                           found_line(exposure_web::FORUM, "06.12.34.56.78"),
                           found_line(exposure_web::AD, "+33612345678")}));
    QCOMPARE(recorder.of("evidence_found").size(), 4);
    QVERIFY(events.indexOf(found_lines.last()) < events.indexOf(ScanRecorder::event(
                "email_found",
                {"contact@annuaire-a.fr", "https://annuaire-a.fr/contact", "annuaire-a.fr"})));

    // The balance comes last, after the engines'.
    const QString balance
        = progress(QStringLiteral("🎯 Votre identifiant apparaît sur 4 page(s) de 3 site(s)."));
    QCOMPARE(
        events.indexOf(balance),
        events.indexOf(progress(QStringLiteral("Bilan des moteurs : 1 lu(s), 0 non lu(s) sur 1.")))
            + 1);
    QCOMPARE(recorder.of("progress").last(), balance);
    // The pages read without the term, then those that answered 404 (all but the home and
    // contact pages of the listing's site, the forum's candidate pages...).
    const QStringList without = recorder.of("pages_without_term");
    QCOMPARE(without.size(), 1);
    QVERIFY(events.indexOf(without[0]) < events.indexOf(recorder.of("scan_tally").value(0)));
    const QStringList urls = without[0]
                                 .mid(QStringLiteral("pages_without_term: ").size())
                                 .split(QStringLiteral(" | "));
    QCOMPARE(urls.mid(0, 3),
             (QStringList {QStringLiteral("https://annuaire-a.fr/contact"),
                           exposure_web::LONGER_RUN, exposure_web::NOTHING}));
    QVERIFY(urls.contains(QStringLiteral("https://annuaire-a.fr/contacts")));
    QVERIFY(urls.contains(QStringLiteral("https://forum-b.fr/")));
    for (const QString &showing : exposure_web::SHOWING)
        QVERIFY2(!urls.contains(showing), qPrintable(showing));
    QCOMPARE(urls.size(), QSet<QString>(urls.begin(), urls.end()).size());
}

void TestScanWorkerHttp::tells_how_many_pages_were_read_without_the_term()
{
    HttpFixture server;
    exposure_web::serve(server);
    const auto finder
        = std::make_shared<const ContactFinder>(2, CurlHttpClient::loopback(server.port()));
    EmailScanWorker worker({exposure_web::RESULT_URL}, finder);
    worker.set_term(std::make_shared<const TermForms>(QStringLiteral("07 99 88 77 66")));
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();
    QVERIFY(scan.wait_finished(recorder));

    // The listing, its site's two pages, the forum, the ad, the longer run and the empty home.
    QCOMPARE(recorder.of("progress").last(),
             ScanRecorder::event("progress",
                                 {QStringLiteral("🎯 Votre identifiant n'apparaît sur "
                                                 "aucune des 7 page(s) lues.")}));
    QVERIFY(recorder.of("evidence_found").isEmpty());
    const QStringList urls = recorder.of("pages_without_term")
                                 .value(0)
                                 .mid(QStringLiteral("pages_without_term: ").size())
                                 .split(QStringLiteral(" | "));
    QCOMPARE(sorted_copy(urls.mid(0, 7)),
             sorted_copy({exposure_web::LISTING, exposure_web::LISTING_HOME,
                          QStringLiteral("https://annuaire-a.fr/contact"), exposure_web::FORUM,
                          exposure_web::AD, exposure_web::LONGER_RUN, exposure_web::NOTHING}));
}

QTEST_GUILESS_MAIN(TestScanWorkerHttp)
#include "test_email_scan_worker_http.moc"
