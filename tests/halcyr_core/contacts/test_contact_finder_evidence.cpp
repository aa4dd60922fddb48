// The finder with a search term: the pages a result page links to are read themselves and,
// like every page read, matched against the term's forms.

#include "contacts/contact_finder.h"
#include "contacts/result_link_finder.h"

#include "support/exposure_web.h"
#include "support/http_fixture.h"
#include "web/curl_http_client.h"

#include <QtTest>

namespace {

QStringList urls_of(const QList<FoundEvidence> &evidence)
{
    QStringList urls;
    for (const FoundEvidence &found : evidence)
        urls.append(found.url);
    return urls;
}

int gets_to(const HttpFixture &server, const QString &host, const QString &path)
{
    int gets = 0;
    for (const RecordedRequest &request : server.requests())
        gets += request.host == host && request.path == path ? 1 : 0;
    return gets;
}

} // namespace

class TestContactFinderEvidence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void lists_exactly_the_pages_that_show_the_term();
    void an_extract_shows_the_term_of_a_page_not_read();
    void reads_each_linked_page_once_per_session();
    void matches_a_site_of_the_scan_list_on_its_candidate_pages_only();
    void skips_a_dead_site_after_its_linked_page();
    void reads_the_linked_page_without_a_term_but_matches_nothing();
    void matches_the_whole_content_and_keeps_the_text_length();
    void links_read_elsewhere_give_the_result_pages_evidence();

private:
    CrawlSession session_with_term() const
    {
        return CrawlSession(std::chrono::milliseconds(1), {},
                            std::make_shared<const TermForms>(exposure_web::TERM));
    }

    HttpFixture m_server;
    ContactFinder m_finder {2, CurlHttpClient::loopback(m_server.port())};
    const std::atomic_bool m_never {false};
};

void TestContactFinderEvidence::init()
{
    m_server.clear_requests();
    exposure_web::serve(m_server);
}

void TestContactFinderEvidence::lists_exactly_the_pages_that_show_the_term()
{
    CrawlSession session = session_with_term();
    const ContactScanResult result = m_finder.find(exposure_web::RESULT_URL, m_never, session);

    QCOMPARE(urls_of(result.evidence), exposure_web::SHOWING);
    const FoundEvidence &listing = result.evidence[0];
    QCOMPARE(listing.query, exposure_web::TERM);
    QCOMPARE(listing.domain, QStringLiteral("annuaire-a.fr"));
    QCOMPARE(listing.kind, QStringLiteral("phone"));
    QCOMPARE(listing.matched_text, QStringLiteral("06 12 34 56 78"));
    QCOMPARE(listing.page_title, QStringLiteral("Fiche de Camille"));
    QVERIFY2(listing.snippet.contains(QStringLiteral("Camille Martin, Lyon.")),
             qPrintable(listing.snippet));
    QCOMPARE(result.evidence[1].matched_text, QStringLiteral("0612345678"));
    QCOMPARE(result.evidence[2].matched_text, QStringLiteral("06.12.34.56.78"));
    // Found in the title only.
    QCOMPARE(result.evidence[3].matched_text, QStringLiteral("+33612345678"));
    QCOMPARE(result.evidence[3].page_title, QStringLiteral("Vélo à vendre — +33612345678"));

    QVERIFY(result.pages_read.contains(exposure_web::LONGER_RUN));
    QVERIFY(result.pages_read.contains(exposure_web::NOTHING));
    QVERIFY(!result.pages_read.contains(exposure_web::SIXTH));
    QVERIFY(result.pages_gone.contains(QStringLiteral("https://annuaire-a.fr/contacts")));
    QVERIFY(!result.pages_gone.contains(exposure_web::LISTING_HOME));
    QCOMPARE(gets_to(m_server, "sixieme-f.fr", "/page"), 0);
    // The linked page is read before its site's candidate pages, and has its line.
    const qsizetype listing_line
        = result.pages_checked.indexOf(exposure_web::LISTING + QStringLiteral(" [200]"));
    QVERIFY(listing_line > 0);
    QCOMPARE(result.pages_checked.value(listing_line + 1), exposure_web::LISTING_HOME + " [200]");
    // A link to a candidate page is read once, as that candidate page.
    QCOMPARE(gets_to(m_server, "vide-e.fr", "/"), 1);
    // The linked page is read for the term, the candidate pages for contacts too.
    QCOMPARE(result.found, QStringList {"contact@annuaire-a.fr"});
    QCOMPARE(result.phones, QStringList {"06 12 34 56 78"});
    // Each value with the page it was read on; the result page itself gives none.
    QCOMPARE(result.pages_of.emails.value("contact@annuaire-a.fr"),
             QStringLiteral("https://annuaire-a.fr/contact"));
    QCOMPARE(result.pages_of.phones.value("06 12 34 56 78"), exposure_web::LISTING_HOME);
    // The organic results followed, in the page's order, with the engine's title.
    QStringList found;
    for (const FoundPage &page : result.found_pages)
        found.append(page.url + QLatin1Char(' ') + page.domain + QLatin1Char(' ') + page.title
                     + QLatin1Char(' ') + page.engine);
    QCOMPARE(found,
             (QStringList {exposure_web::LISTING + " annuaire-a.fr r Google",
                           exposure_web::FORUM + " forum-b.fr r Google",
                           exposure_web::AD + " petites-c.fr r Google",
                           exposure_web::LONGER_RUN + " longue-d.fr r Google",
                           exposure_web::NOTHING + " vide-e.fr r Google"}));
}

void TestContactFinderEvidence::an_extract_shows_the_term_of_a_page_not_read()
{
    // The first result's page refuses the reader, the second answers without the term.
    m_server.route(QStringLiteral("www.google.com"), QStringLiteral("/search"),
                   CannedResponse::html("<html><body>"
                                        "<div><a href=\"https://refus-g.fr/p\"><h3>Fiche</h3></a>"
                                        "<span>Appelez le 06 12 34 56 78 ce soir</span></div>"
                                        "<div><a href=\"https://vide-e.fr/x\">Autre</a>"
                                        "<span>Tél. 06 12 34 56 78</span></div></body></html>"));
    m_server.route(QStringLiteral("refus-g.fr"), QStringLiteral("/p"),
                   CannedResponse::html("<p>Refusé</p>", 403));
    m_server.route(QStringLiteral("vide-e.fr"), QStringLiteral("/x"),
                   CannedResponse::html("<p>Rien ici</p>"));
    CrawlSession session = session_with_term();
    const ContactScanResult result = m_finder.find(exposure_web::RESULT_URL, m_never, session);

    QCOMPARE(urls_of(result.evidence), QStringList {"https://refus-g.fr/p"});
    const FoundEvidence &seen = result.evidence[0];
    QCOMPARE(seen.seen_in, QStringLiteral("extrait de Google"));
    QCOMPARE(seen.matched_text, QStringLiteral("06 12 34 56 78"));
    QCOMPARE(seen.snippet, QStringLiteral("Appelez le 06 12 34 56 78 ce soir"));
    QCOMPARE(seen.page_title, QStringLiteral("Fiche"));
    QCOMPARE(result.found_pages.value(0).snippet,
             QStringLiteral("Appelez le 06 12 34 56 78 ce soir"));
}

void TestContactFinderEvidence::reads_each_linked_page_once_per_session()
{
    // Another engine links another page of a site already crawled.
    m_server.route(QStringLiteral("www.bing.com"), QStringLiteral("/search"),
                   CannedResponse::html("<a href=\"https://annuaire-a.fr/fiche/2\">r</a>"));
    m_server.route(QStringLiteral("annuaire-a.fr"), QStringLiteral("/fiche/2"),
                   CannedResponse::html("<p>06-12-34-56-78</p>"));
    CrawlSession session = session_with_term();
    const ContactScanResult first = m_finder.find(exposure_web::RESULT_URL, m_never, session);
    const ContactScanResult again = m_finder.find(exposure_web::RESULT_URL, m_never, session);
    const ContactScanResult bing
        = m_finder.find(QStringLiteral("https://www.bing.com/search?q=x"), m_never, session);

    QCOMPARE(gets_to(m_server, "annuaire-a.fr", "/fiche/1"), 1);
    QCOMPARE(gets_to(m_server, "annuaire-a.fr", "/fiche/2"), 1);
    QCOMPARE(gets_to(m_server, "annuaire-a.fr", "/"), 1);
    // The cached pages and sites give their evidence again.
    QCOMPARE(urls_of(again.evidence), exposure_web::SHOWING);
    QCOMPARE(again.evidence.first().snippet, first.evidence.first().snippet);
    QCOMPARE(again.pages_checked, first.pages_checked);
    QCOMPARE(urls_of(bing.evidence),
             (QStringList {QStringLiteral("https://annuaire-a.fr/fiche/2"),
                           exposure_web::LISTING_HOME}));
    QCOMPARE(bing.evidence[0].matched_text, QStringLiteral("06-12-34-56-78"));
}

void TestContactFinderEvidence::matches_a_site_of_the_scan_list_on_its_candidate_pages_only()
{
    CrawlSession session = session_with_term();
    const ContactScanResult result = m_finder.find(exposure_web::LISTING, m_never, session);

    QCOMPARE(urls_of(result.evidence), QStringList {exposure_web::LISTING_HOME});
    QCOMPARE(gets_to(m_server, "annuaire-a.fr", "/fiche/1"), 0);
    QCOMPARE(result.pages_read.size(), 2); // "/" and "/contact" answer, the rest is 404
    QCOMPARE(result.pages_checked.size(), ContactFinder::CANDIDATE_PATHS.size());
}

void TestContactFinderEvidence::skips_a_dead_site_after_its_linked_page()
{
    m_server.route(QStringLiteral("www.google.com"), QStringLiteral("/search"),
                   CannedResponse::html("<a href=\"https://mort.fr/annonce\">r</a>"));
    m_server.route(QStringLiteral("mort.fr"), QStringLiteral("/annonce"), CannedResponse::hang());
    const ContactFinder finder(1, CurlHttpClient::loopback(m_server.port()));
    CrawlSession session = session_with_term();

    const ContactScanResult result = finder.find(exposure_web::RESULT_URL, m_never, session);

    int site_gets = 0;
    for (const RecordedRequest &request : m_server.requests())
        site_gets += request.host == QLatin1String("mort.fr") ? 1 : 0;
    QCOMPARE(site_gets, 1);
    QCOMPARE(result.errors.size(), 1 + 3);
    const QString error = result.errors[0].mid(QStringLiteral("https://mort.fr/annonce").size());
    QVERIFY2(error.contains("timed out"), qPrintable(error));
    QCOMPARE(result.errors[1], QStringLiteral("https://mort.fr/") + error);
    QVERIFY(result.evidence.isEmpty());
}

void TestContactFinderEvidence::reads_the_linked_page_without_a_term_but_matches_nothing()
{
    CrawlSession session(std::chrono::milliseconds(1));
    const ContactScanResult result = m_finder.find(exposure_web::RESULT_URL, m_never, session);

    QCOMPARE(gets_to(m_server, "annuaire-a.fr", "/fiche/1"), 1);
    QVERIFY(result.pages_checked.contains(exposure_web::LISTING + QStringLiteral(" [200]")));
    QVERIFY(result.evidence.isEmpty());
    QVERIFY(result.pages_read.isEmpty());
    QVERIFY(result.pages_gone.isEmpty());
}

void TestContactFinderEvidence::matches_the_whole_content_and_keeps_the_text_length()
{
    // A linked page with the number in a tel: link only, a site's home page with it split by
    // a zero-width space and a soft hyphen.
    m_server.route(QStringLiteral("www.bing.com"), QStringLiteral("/search"),
                   CannedResponse::html("<a href=\"https://lien-g.fr/fiche\">r</a>"
                                        "<a href=\"https://accueil-h.fr/\">r</a>"));
    m_server.route(QStringLiteral("lien-g.fr"), QStringLiteral("/fiche"),
                   CannedResponse::html("<p>Plombier</p><a href=\"tel:+33612345678\">Appeler</a>"));
    m_server.route(QStringLiteral("accueil-h.fr"), QStringLiteral("/"),
                   CannedResponse::html("<p>Tél. 06 12\xE2\x80\x8B 34 5&shy;6 78</p>"));
    CrawlSession session = session_with_term();
    const ContactScanResult result
        = m_finder.find(QStringLiteral("https://www.bing.com/search?q=x"), m_never, session);

    QCOMPARE(urls_of(result.evidence),
             (QStringList {QStringLiteral("https://lien-g.fr/fiche"),
                           QStringLiteral("https://accueil-h.fr/")}));
    QCOMPARE(result.evidence[0].matched_text, QStringLiteral("+33612345678"));
    QCOMPARE(result.evidence[1].matched_text, QStringLiteral("06 12 34 56 78"));
    // "Plombier" and "Appeler"; "Tél.", the digits.
    QCOMPARE(result.evidence[0].text_length, qsizetype(15));
    QCOMPARE(result.evidence[1].text_length, qsizetype(14));
}

QTEST_GUILESS_MAIN(TestContactFinderEvidence)
#include "test_contact_finder_evidence.moc"

void TestContactFinderEvidence::links_read_elsewhere_give_the_result_pages_evidence()
{
    CrawlSession page_session = session_with_term();
    const ContactScanResult page = m_finder.find(exposure_web::RESULT_URL, m_never, page_session);

    // The same five links, each given as a URL of the scan list to the link finder.
    const ResultLinkFinder links {2, CurlHttpClient::loopback(m_server.port())};
    CrawlSession links_session = session_with_term();
    QList<FoundEvidence> evidence;
    QStringList emails;
    for (const QString &url : {exposure_web::LISTING, exposure_web::FORUM, exposure_web::AD,
                               exposure_web::LONGER_RUN, exposure_web::NOTHING}) {
        const ContactScanResult link = links.find(url, m_never, links_session);
        evidence.append(link.evidence);
        emails.append(link.found);
    }
    QCOMPARE(urls_of(evidence), urls_of(page.evidence));
    for (qsizetype i = 0; i < evidence.size(); ++i) {
        QCOMPARE(evidence[i].matched_text, page.evidence[i].matched_text);
        QCOMPARE(evidence[i].snippet, page.evidence[i].snippet);
    }
    QCOMPARE(emails, page.found);
    // The plain finder takes such a URL as a site: its candidate pages only.
    CrawlSession site_session = session_with_term();
    QVERIFY(!urls_of(m_finder.find(exposure_web::FORUM, m_never, site_session).evidence)
                 .contains(exposure_web::FORUM));
}
