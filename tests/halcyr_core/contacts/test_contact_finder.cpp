#include "contacts/contact_finder.h"

#include "config.h"
#include "support/engine_answers.h"
#include "support/http_fixture.h"
#include "web/curl_http_client.h"

#include <QRandomGenerator>
#include <QtTest>

#include <thread>

namespace {

const QString GOOGLE_PAGE = QStringLiteral("https://www.google.com/search?q=camille+martin");
const QString ENGINE_LINE = QStringLiteral(" [page moteur analysée pour liens directs]");
const QString NO_LINK_LINE
    = QStringLiteral("Aucun lien direct exploitable trouvé depuis le moteur.");

QStringList status_lines(const QString &base, const QMap<QString, int> &statuses)
{
    QStringList lines;
    for (const QString &path : ContactFinder::CANDIDATE_PATHS)
        lines.append(QStringLiteral("%1%2 [%3]").arg(base, path).arg(statuses.value(path, 404)));
    return lines;
}

QStringList hosts_requested(const HttpFixture &server)
{
    QStringList hosts;
    for (const RecordedRequest &request : server.requests()) {
        if (!hosts.contains(request.host))
            hosts.append(request.host);
    }
    return hosts;
}

// A site whose only page is its home page, listing one e-mail address.
void route_small_site(HttpFixture &server, const QString &host)
{
    server.route(host, "/",
                 CannedResponse::html(QStringLiteral("<p>contact@%1</p>").arg(host).toUtf8()));
}

// Answers every GET with an empty page and raises a flag at its n-th GET.
class FlagRaisingClient : public HttpClient
{
public:
    FlagRaisingClient(std::atomic_bool &flag, int raise_at) : flag(flag), raise_at(raise_at) { }

    HttpResponse get(const QString &url, const HttpHeaders &, int,
                     const std::atomic_bool &) override
    {
        urls.append(url);
        if (urls.size() == raise_at)
            flag = true;
        if (url.contains(QLatin1String("/search")))
            return {200,
                    QStringLiteral("<a href=\"https://un.fr/\">1</a>"
                                   "<a href=\"https://deux.fr/\">2</a>"),
                    {},
                    {}};
        return {200, QString(), {}, {}};
    }

    QStringList urls;

private:
    std::atomic_bool &flag;
    int raise_at;
};

} // namespace

Q_DECLARE_METATYPE(CannedResponse)
Q_DECLARE_METATYPE(ResultPageOutcome::Kind)

class TestContactFinder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void splits_urls_data();
    void splits_urls();
    void rejects_unsplittable_urls_data();
    void rejects_unsplittable_urls();
    void tells_search_engine_urls_data();
    void tells_search_engine_urls();
    void builds_candidate_pages();
    void sends_its_user_agent();

    void crawls_a_site();
    void reads_mailto_and_tel_links();
    void records_failing_pages_as_errors();
    void skips_a_site_after_a_time_out();
    void skips_a_site_after_a_429();
    void reads_ecosia_and_webcrawler_as_result_pages_data();
    void reads_ecosia_and_webcrawler_as_result_pages();
    void fails_before_fetching_an_unsplittable_url();

    void picks_organic_links_of_a_result_page();
    void crawls_the_sites_of_a_result_page();
    void reports_result_pages_without_usable_link_data();
    void reports_result_pages_without_usable_link();
    void bounds_chains_of_result_pages();
    void stops_a_result_page_that_links_to_itself();
    void survives_hostile_pages_data();
    void survives_hostile_pages();
    void starts_no_get_once_cancelled_data();
    void starts_no_get_once_cancelled();
    void serves_several_threads_at_once();

    void reads_each_engine_answer_data();
    void reads_each_engine_answer();
    void suspends_an_engine_that_turns_the_crawl_away_data();
    void suspends_an_engine_that_turns_the_crawl_away();
    void paces_the_requests_to_one_engine_host();
    void stops_waiting_for_an_engine_host_once_cancelled();
    void frees_an_engine_host_when_a_turn_is_dropped();
    void lets_a_look_alike_site_answer_429_without_suspending_the_engine();
    void follows_the_good_links_beside_an_unsplittable_one();

    void bounds_the_values_of_a_flood_data();
    void bounds_the_values_of_a_flood();
    void drops_overlong_values_and_format_characters();
    void gives_up_a_slow_site();
    void cuts_a_get_short_once_cancelled();

    void crawls_a_site_once_per_session();
    void crawls_a_site_once_for_two_threads_at_once();
    void stops_waiting_for_a_site_once_cancelled();

private:
    HttpFixture m_server;
    ContactFinder m_finder {2, CurlHttpClient::loopback(m_server.port())};
};

void TestContactFinder::init()
{
    m_server.clear_requests();
}

void TestContactFinder::splits_urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("base");

    QTest::newRow("upper-case host with www")
        << QStringLiteral("https://WWW.Mairie-Exemple.FR/contact?x=1#top")
        << QStringLiteral("mairie-exemple.fr") << QStringLiteral("https://WWW.Mairie-Exemple.FR");
    QTest::newRow("no scheme") << QStringLiteral("www.Site.fr/equipe") << QStringLiteral("site.fr")
                               << QStringLiteral("https://www.Site.fr");
    QTest::newRow("port kept, user part dropped")
        << QStringLiteral("http://agent@www.site.fr:8080/x") << QStringLiteral("site.fr:8080")
        << QStringLiteral("http://agent@www.site.fr:8080");
    QTest::newRow("upper-case scheme")
        << QStringLiteral("HTTP://site.fr") << QStringLiteral("site.fr")
        << QStringLiteral("http://site.fr");
    QTest::newRow("every www removed")
        << QStringLiteral("https://www.awww.site.fr") << QStringLiteral("asite.fr")
        << QStringLiteral("https://www.awww.site.fr");
    QTest::newRow("query right after host")
        << QStringLiteral("https://site.fr?q=1") << QStringLiteral("site.fr")
        << QStringLiteral("https://site.fr");
    QTest::newRow("ipv6") << QStringLiteral("http://[::1]:8000/") << QStringLiteral("[::1]:8000")
                          << QStringLiteral("http://[::1]:8000");
    QTest::newRow("empty network location")
        << QStringLiteral("file:///etc/hosts") << QString() << QStringLiteral("file://");
    QTest::newRow("empty") << QString() << QString() << QStringLiteral("https://");
}

void TestContactFinder::splits_urls()
{
    QFETCH(QString, url);
    QFETCH(QString, domain);
    QFETCH(QString, base);
    QCOMPARE(ContactFinder::domain_from_url(url), domain);
    QCOMPARE(ContactFinder::base_url(url), base);
}

void TestContactFinder::rejects_unsplittable_urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("unclosed bracket") << QStringLiteral("https://[::1/contact");
    QTest::newRow("stray bracket") << QStringLiteral("https://site.fr]/");
    QTest::newRow("full-width solidus") << QStringLiteral("https://evil.fr\uFF0Fgoogle.com/");
}

void TestContactFinder::rejects_unsplittable_urls()
{
    QFETCH(QString, url);
    QVERIFY_THROWS_EXCEPTION(InvalidUrlError, ContactFinder::domain_from_url(url));
    QVERIFY_THROWS_EXCEPTION(InvalidUrlError, ContactFinder::base_url(url));
}

void TestContactFinder::tells_search_engine_urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("engine");

    for (const QString &host :
         {GOOGLE_HOST, BING_HOST, DUCKDUCKGO_HOST, QWANT_HOST, YAHOO_HOST, BRAVE_HOST,
          STARTPAGE_HOST, MOJEEK_HOST, ECOSIA_HOST, WEBCRAWLER_HOST})
        QTest::newRow(qPrintable(host))
            << QStringLiteral("https://%1/search?q=x").arg(host) << true;
    QTest::newRow("yandex") << QStringLiteral("https://yandex.ru/search/?text=x") << true;
    QTest::newRow("upper-case engine") << QStringLiteral("https://WWW.GOOGLE.FR/") << true;
    QTest::newRow("name without dot") << QStringLiteral("https://googleplex-fan.fr/") << false;
    QTest::newRow("marker inside a label") << QStringLiteral("https://clubbing.fr/") << false;
    QTest::newRow("marker ending a label") << QStringLiteral("https://plumbing.com/x") << false;
    QTest::newRow("marker after a hyphen") << QStringLiteral("https://the-brave.net/") << false;
    QTest::newRow("marker after a dot") << QStringLiteral("https://r.search.yahoo.com/x") << true;
    QTest::newRow("marker first, other suffix") << QStringLiteral("https://google.co.uk/") << true;
    QTest::newRow("ordinary site") << QStringLiteral("https://mairie.fr/") << false;
    QTest::newRow("engine name as user information")
        << QStringLiteral("https://www.google.fr@mairie.fr/") << false;
}

void TestContactFinder::tells_search_engine_urls()
{
    QFETCH(QString, url);
    QFETCH(bool, engine);
    QCOMPARE(ContactFinder::is_search_engine_url(url), engine);
}

void TestContactFinder::builds_candidate_pages()
{
    const QStringList paths {
        "/",
        "/contact",
        "/contacts",
        "/contactez-nous",
        "/nous-contacter",
        "/mentions-legales",
        QStringLiteral("/mentions-l\u00e9gales"),
        "/legal",
        "/legal-notice",
        "/privacy",
        "/privacy-policy",
        "/politique-confidentialite",
        "/confidentialite",
        "/rgpd",
        "/dpo",
        "/donnees-personnelles",
        "/about",
        "/a-propos",
        "/qui-sommes-nous",
        "/support",
        "/help",
        "/equipe",
        "/team",
        "/staff",
        "/annuaire",
        "/directory",
        "/cgu",
        "/conditions-generales",
        "/sitemap.xml",
    };
    QStringList expected;
    for (const QString &path : paths)
        expected.append(QStringLiteral("https://WWW.Site.fr") + path);
    QCOMPARE(ContactFinder::candidate_pages(QStringLiteral("WWW.Site.fr/deep/page?x=1")), expected);
}

void TestContactFinder::sends_its_user_agent()
{
    const ContactFinder finder;
    QCOMPARE(finder.timeout(), 5);
    const HttpHeaders expected {
        {"User-Agent", QByteArray("Ombrelis-Pro/2.0 (+https://www.halcyr-creations.fr)")}};
    QCOMPARE(finder.headers(), expected);

    route_small_site(m_server, "agent.fr");
    m_finder.find(QStringLiteral("https://agent.fr/"));
    const QList<RecordedRequest> requests = m_server.requests();
    QCOMPARE(requests.size(), 29);
    for (const RecordedRequest &request : requests)
        QCOMPARE(request.header("User-Agent"), expected[0].second);
}

void TestContactFinder::crawls_a_site()
{
    const QString host = QStringLiteral("www.mairie-test.fr");
    m_server.route(
        host, "/",
        CannedResponse::html("<html><body><h1>Mairie</h1>"
                             "<p>Accueil : 01 45 67 89 10 &ndash; Accueil@Mairie-Test.fr.</p>"
                             "<p>12 rue des Lilas</p><p>75011 Paris</p>"
                             "<img src=\"logo@2x.png\"></body></html>"));
    m_server.route(host, "/contact",
                   CannedResponse::html("<p>Écrire à secretariat@mairie-test.fr ou appeler le "
                                        "+33 6 12 34 56 78</p>"));
    CannedResponse latin1 = CannedResponse::html(
        "<p>Si\xe8ge : 3 place de l'\xc9glise, 44000 Nantes</p><p>dpo@mairie-test.fr</p>");
    latin1.content_type = "text/html; charset=ISO-8859-1";
    m_server.route(host, QStringLiteral("/mentions-légales"), latin1);
    m_server.route(host, "/privacy", CannedResponse::html("maintenance", 503));
    CannedResponse sitemap = CannedResponse::html(
        "<?xml version=\"1.0\"?><urlset><url><loc>https://www.mairie-test.fr/</loc></url>"
        "</urlset>");
    sitemap.content_type = "application/xml";
    m_server.route(host, "/sitemap.xml", sitemap);

    const ContactScanResult result
        = m_finder.find(QStringLiteral("https://www.mairie-test.fr/actualites"));

    QCOMPARE(result.domain, QStringLiteral("mairie-test.fr"));
    QCOMPARE(result.found,
             (QStringList {"accueil@mairie-test.fr", "dpo@mairie-test.fr",
                           "secretariat@mairie-test.fr"}));
    QCOMPARE(result.phones, (QStringList {"01 45 67 89 10", "06 12 34 56 78"}));
    QCOMPARE(result.addresses,
             (QStringList {"12 rue des Lilas, 75011 Paris",
                           QStringLiteral("3 place de l'Église, 44000 Nantes")}));
    QCOMPARE(result.suggestions, ContactFinder::standard_emails("mairie-test.fr"));
    QCOMPARE(result.pages_checked,
             status_lines("https://www.mairie-test.fr",
                          {{"/", 200},
                           {"/contact", 200},
                           {QStringLiteral("/mentions-légales"), 200},
                           {"/privacy", 503},
                           {"/sitemap.xml", 200}}));
    QCOMPARE(result.errors, QStringList());

    // The accented candidate page went out percent-encoded.
    const QList<RecordedRequest> requests = m_server.requests();
    QCOMPARE(requests.size(), 29);
    QCOMPARE(requests[6].target, QByteArray("/mentions-l%C3%A9gales"));
}

void TestContactFinder::reads_mailto_and_tel_links()
{
    m_server.route(
        "liens.fr", "/contact",
        CannedResponse::html("<a href=\"MAILTO: Direction@Liens.fr ?subject=Bonjour\">écrire</a>"
                             "<a href=\"mailto:noreply@liens.fr\">robot</a>"
                             "<a href=\"mailto:a@liens.fr,b@liens.fr\">deux</a>"
                             "<a href=\"mailto:someone@example.com\">exemple</a>"
                             "<a href=\"mailto:photo@liens.png\">image</a>"
                             "<a href=\"mailto:\">vide</a>"
                             "<a href=\"tel:+33612345678\">mobile</a>"
                             "<a href=\"TEL:01%2045\">cassé</a>"
                             "<a href=\"tel:0102030405?ext=2\">fixe</a>"));

    const ContactScanResult result = m_finder.find(QStringLiteral("liens.fr"));

    // The link rule keeps no-reply senders; the text of the page still drops them.
    QCOMPARE(result.found,
             (QStringList {"a@liens.fr", "b@liens.fr", "direction@liens.fr", "noreply@liens.fr"}));
    QCOMPARE(result.phones, (QStringList {"01 02 03 04 05", "06 12 34 56 78"}));
}

void TestContactFinder::records_failing_pages_as_errors()
{
    quint16 closed_port = 0;
    {
        HttpFixture stopped;
        closed_port = stopped.port();
    }
    const ContactFinder finder(2, CurlHttpClient::loopback(closed_port));

    const ContactScanResult result = finder.find(QStringLiteral("https://www.ferme.fr/"));

    QCOMPARE(result.domain, QStringLiteral("ferme.fr"));
    QCOMPARE(result.pages_checked, QStringList());
    QCOMPARE(result.found, QStringList());
    QCOMPARE(result.suggestions, ContactFinder::standard_emails("ferme.fr"));
    const QStringList pages
        = ContactFinder::candidate_pages(QStringLiteral("https://www.ferme.fr/"));
    QCOMPARE(result.errors.size(), pages.size());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QVERIFY2(result.errors[i].startsWith(pages[i] + " -> "), qPrintable(result.errors[i]));
        QVERIFY2(result.errors[i].contains("connect"), qPrintable(result.errors[i]));
    }
}

// A site that does not answer costs one time-out: its remaining pages are not asked for,
// and each gets the error line of the first.
void TestContactFinder::skips_a_site_after_a_time_out()
{
    m_server.route("lent.fr", "/", CannedResponse::hang());
    m_server.route("lent.fr", "/contact", CannedResponse::html("<p>ecrire@lent.fr</p>"));
    const ContactFinder finder(1, CurlHttpClient::loopback(m_server.port()));

    const ContactScanResult result = finder.find(QStringLiteral("https://lent.fr"));

    const QStringList pages = ContactFinder::candidate_pages(QStringLiteral("https://lent.fr"));
    QCOMPARE(result.errors.size(), pages.size());
    const QString error = result.errors[0].mid(pages[0].size());
    QVERIFY2(error.startsWith(" -> ") && error.contains("timed out"), qPrintable(error));
    for (qsizetype i = 0; i < pages.size(); ++i)
        QCOMPARE(result.errors[i], pages[i] + error);
    QCOMPARE(result.pages_checked, QStringList());
    QCOMPARE(result.found, QStringList());
    QCOMPARE(m_server.requests().size(), 1);
}

// A 429 from a site keeps its place in the 29 status lines; nothing more is asked for.
void TestContactFinder::skips_a_site_after_a_429()
{
    m_server.route("presse.fr", "/", CannedResponse::html("<p>accueil@presse.fr</p>"));
    m_server.route("presse.fr", "/contact", CannedResponse::html("", 429));

    const ContactScanResult result = m_finder.find(QStringLiteral("https://presse.fr/"));

    QStringList expected;
    for (const QString &page : ContactFinder::candidate_pages(QStringLiteral("https://presse.fr/")))
        expected.append(page + (expected.isEmpty() ? " [200]" : " [429]"));
    QCOMPARE(result.pages_checked, expected);
    QCOMPARE(result.found, QStringList {"accueil@presse.fr"});
    QCOMPARE(m_server.requests().size(), 2);
}

void TestContactFinder::reads_ecosia_and_webcrawler_as_result_pages_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("Ecosia") << QStringLiteral("https://%1/search?q=camille").arg(ECOSIA_HOST);
    QTest::newRow("WebCrawler") << QStringLiteral("https://%1/serp?q=camille").arg(WEBCRAWLER_HOST);
}

// Crawled as sites, their own contact pages would be listed as the user's exposure.
void TestContactFinder::reads_ecosia_and_webcrawler_as_result_pages()
{
    QFETCH(QString, url);
    const ContactScanResult result = m_finder.find(url);

    QCOMPARE(result.pages_checked, (QStringList {url + ENGINE_LINE, NO_LINK_LINE}));
    QCOMPARE(result.suggestions, QStringList());
    QCOMPARE(m_server.requests().size(), 1);
}

void TestContactFinder::fails_before_fetching_an_unsplittable_url()
{
    QVERIFY_THROWS_EXCEPTION(InvalidUrlError,
                             m_finder.find(QStringLiteral("https://[::1/contact")));
    QCOMPARE(m_server.requests().size(), 0);
}

void TestContactFinder::picks_organic_links_of_a_result_page()
{
    m_server.route(GOOGLE_HOST, "/search",
                   CannedResponse::html(
                       "<a href=\"/url?sa=U&amp;q=https%3A%2F%2Fsite-a.fr%2Fl%25C3%25A9gal%3Fx%3D1"
                       "&amp;ved=2\">A</a>"
                       "<a href=\"https://www.google.com/preferences\">préférences</a>"
                       "<a href=\"https://maps.google.fr/place\">carte</a>"
                       "<a href=\"/relative\">relatif</a>"
                       "<a href=\"HTTPS://site-z.fr/\">majuscules</a>"
                       "<a href=\"/url?q=ftp://fichiers.fr/\">ftp</a>"
                       "<a href=\"https://www.site-b.fr/\">B</a>"
                       "<a href=\"https://site-b.fr/autre\">B encore</a>"
                       "<a href=\"https://site-c.fr/\">C</a>"
                       "<a href=\"/url?q=https://www.bing.com/search?q%3Dx\">moteur</a>"
                       "<a href=\"https://site-d.fr/\">D</a>"
                       "<a href=\"https://site-e.fr/\">E</a>"));

    QCOMPARE(m_finder.find_direct_links_on_search_page(GOOGLE_PAGE),
             (QStringList {QStringLiteral("https://site-a.fr/légal?x=1"), "https://www.site-b.fr/",
                           "https://site-c.fr/", "https://www.bing.com/search?q=x",
                           "https://site-d.fr/"}));
}

void TestContactFinder::crawls_the_sites_of_a_result_page()
{
    QByteArray page;
    for (const char *site :
         {"site-1.fr", "site-2.fr", "site-3.fr", "site-4.fr", "site-5.fr", "site-6.fr"}) {
        page += QByteArray("<a href=\"/url?q=https://") + site + "/&amp;sa=U\">r</a>";
        route_small_site(m_server, site);
    }
    page += "<a href=\"https://www.google.com/imghp\">images</a>";
    m_server.route(GOOGLE_HOST, "/search", CannedResponse::html(page));
    m_server.route("site-2.fr", "/contact", CannedResponse::html("<p>06 12 34 56 78</p>"));
    m_server.route("site-3.fr", "/", CannedResponse::html("<p>1 rue Haute, 67000 Strasbourg</p>"));

    const ContactScanResult result = m_finder.find(GOOGLE_PAGE);

    QCOMPARE(result.domain, QStringLiteral("google.com"));
    QCOMPARE(result.found,
             (QStringList {"contact@site-1.fr", "contact@site-2.fr", "contact@site-4.fr",
                           "contact@site-5.fr"}));
    QCOMPARE(result.phones, QStringList {"06 12 34 56 78"});
    QCOMPARE(result.addresses, QStringList {"1 rue Haute, 67000 Strasbourg"});
    QCOMPARE(result.suggestions, QStringList());
    QStringList expected_pages {GOOGLE_PAGE + ENGINE_LINE};
    for (const char *site : {"site-1.fr", "site-2.fr", "site-3.fr", "site-4.fr", "site-5.fr"}) {
        QMap<QString, int> statuses {{"/", 200}};
        if (QLatin1String(site) == QLatin1String("site-2.fr"))
            statuses.insert("/contact", 200);
        expected_pages += status_lines(QStringLiteral("https://") + site, statuses).mid(0, 8);
    }
    QCOMPARE(result.pages_checked, expected_pages);
    QVERIFY(!hosts_requested(m_server).contains("site-6.fr"));
}

void TestContactFinder::reports_result_pages_without_usable_link_data()
{
    QTest::addColumn<CannedResponse>("page");
    QTest::newRow("only engine links")
        << CannedResponse::html("<a href=\"https://www.google.fr/x\">a</a><a href=\"/b\">b</a>"
                                "<a href=\"/url?q=relative\">c</a>");
    QTest::newRow("error status") << CannedResponse::html("<a href=\"https://site-1.fr/\">a</a>",
                                                          429);
}

void TestContactFinder::reports_result_pages_without_usable_link()
{
    QFETCH(CannedResponse, page);
    m_server.route(BING_HOST, "/search", page);
    const QString url = QStringLiteral("https://www.bing.com/search?q=x");

    const ContactScanResult result = m_finder.find(url);

    QCOMPARE(result.domain, QStringLiteral("bing.com"));
    QCOMPARE(result.pages_checked, (QStringList {url + ENGINE_LINE, NO_LINK_LINE}));
    QVERIFY(result.found.isEmpty() && result.phones.isEmpty() && result.addresses.isEmpty());
    QVERIFY(result.errors.isEmpty() && result.suggestions.isEmpty());
    QCOMPARE(hosts_requested(m_server), QStringList {BING_HOST});
}

void TestContactFinder::bounds_chains_of_result_pages()
{
    m_server.route(
        GOOGLE_HOST, "/search",
        CannedResponse::html("<a href=\"/url?q=https://www.bing.com/search%3Fq%3Dy\">b</a>"));
    m_server.route(
        BING_HOST, "/search",
        CannedResponse::html("<a href=\"/url?q=https://search.yahoo.com/search%3Fp%3Dz\">y</a>"
                             "<a href=\"https://chaine.fr/\">site</a>"));
    m_server.route(YAHOO_HOST, "/search",
                   CannedResponse::html("<a href=\"https://jamais.fr/\">site</a>"));
    route_small_site(m_server, "chaine.fr");

    const ContactScanResult result = m_finder.find(GOOGLE_PAGE);

    QCOMPARE(hosts_requested(m_server), (QStringList {GOOGLE_HOST, BING_HOST, "chaine.fr"}));
    QCOMPARE(result.found, QStringList {"contact@chaine.fr"});
    QStringList expected {GOOGLE_PAGE + ENGINE_LINE,
                          QStringLiteral("https://www.bing.com/search?q=y") + ENGINE_LINE};
    expected += status_lines("https://chaine.fr", {{"/", 200}}).mid(0, 7);
    QCOMPARE(result.pages_checked, expected);
}

void TestContactFinder::stops_a_result_page_that_links_to_itself()
{
    m_server.route(GOOGLE_HOST, "/search",
                   CannedResponse::html("<a href=\"/url?q=https://www.google.com/search%3Fq%3D"
                                        "camille%2Bmartin\">moi</a>"
                                        "<a href=\"https://boucle.fr/\">site</a>"));
    route_small_site(m_server, "boucle.fr");

    const ContactScanResult result = m_finder.find(GOOGLE_PAGE);

    // The page itself, analysed once more as a linked result page; its own link back to
    // itself is not followed again. The site is crawled once, and its result given to both
    // pages.
    int result_page_gets = 0;
    for (const RecordedRequest &request : m_server.requests())
        result_page_gets += request.host == GOOGLE_HOST ? 1 : 0;
    QCOMPARE(result_page_gets, 2);
    QCOMPARE(m_server.requests().size(), 2 + 29);
    QCOMPARE(result.found, QStringList {"contact@boucle.fr"});
    const QStringList site_lines = status_lines("https://boucle.fr", {{"/", 200}});
    QStringList expected {GOOGLE_PAGE + ENGINE_LINE, GOOGLE_PAGE + ENGINE_LINE};
    expected += site_lines.mid(0, 7);
    expected += site_lines.mid(0, 8);
    QCOMPARE(result.pages_checked, expected);
}

void TestContactFinder::survives_hostile_pages_data()
{
    QTest::addColumn<CannedResponse>("page");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("error"); // expected error of the page, empty for none

    CannedResponse invalid = CannedResponse::html(
        "\xff\xfe<p>caf\xe9 \xc3\x28 ecrire@invalide.fr \xed\xa0\x80</p>\xc3");
    QTest::newRow("invalid UTF-8") << invalid << QStringList {"ecrire@invalide.fr"} << QString();

    QTest::newRow("NUL bytes") << CannedResponse::html(
        QByteArray("<p>a\0b</p>\0<a href=\"mailto:nul@site.fr\">"
                   "x</a>\0\0",
                   44)) << QStringList {"nul@site.fr"}
                               << QString();

    QByteArray noise(256 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &byte : noise)
        byte = static_cast<char>(generator.bounded(256));
    CannedResponse binary = CannedResponse::html(noise);
    binary.content_type = "application/octet-stream";
    QTest::newRow("binary file") << binary << QStringList() << QString();

    QTest::newRow("100,000 nested tags")
        << CannedResponse::html("<a href=\"mailto:haut@site.fr\">h</a>"
                                + QByteArray("<div><span>").repeated(50000) + "fond")
        << QStringList {"haut@site.fr"} << QString();

    QTest::newRow("7 MB attribute, then a link")
        << CannedResponse::html("<div title=\"" + QByteArray(7'000'000, 'x')
                                + "\"></div><a href=\"mailto:apres@site.fr\">a</a>")
        << QStringList {"apres@site.fr"} << QString();

    QTest::newRow("10 MB attribute")
        << CannedResponse::html("<div title=\"" + QByteArray(10'000'000, 'x') + "\"></div>")
        << QStringList() << QStringLiteral("réponse trop volumineuse (plus de 8 Mo)");

    QByteArray anchors;
    for (int i = 0; i < 100000; ++i)
        anchors += "<a href=\"/p" + QByteArray::number(i) + "\">" + QByteArray::number(i) + "</a>";
    anchors += "<a href=\"tel:0472103030\">t</a><a href=\"mailto:fin@site.fr\">f</a>";
    QTest::newRow("100,000 anchors")
        << CannedResponse::html(anchors) << QStringList {"fin@site.fr"} << QString();
}

// A hostile home page ends as a bounded analysis or an error line, and the crawl goes on
// with the next pages.
void TestContactFinder::survives_hostile_pages()
{
    QFETCH(CannedResponse, page);
    QFETCH(QStringList, found);
    QFETCH(QString, error);
    const QString host = QStringLiteral("hostile.fr");
    m_server.route(host, "/", page);
    m_server.route(host, "/contact", CannedResponse::html("<p>suite@hostile.fr</p>"));

    const ContactScanResult result = m_finder.find(QStringLiteral("https://hostile.fr/"));

    found.append(QStringLiteral("suite@hostile.fr"));
    std::sort(found.begin(), found.end());
    QCOMPARE(result.found, found);
    QCOMPARE(result.pages_checked.size(), error.isEmpty() ? 29 : 28);
    QVERIFY(result.pages_checked.contains(QStringLiteral("https://hostile.fr/contact [200]")));
    if (error.isEmpty()) {
        QCOMPARE(result.errors, QStringList());
    } else {
        QCOMPARE(result.errors.size(), 1);
        QCOMPARE(result.errors[0], QStringLiteral("https://hostile.fr/ -> ") + error);
    }
}

void TestContactFinder::starts_no_get_once_cancelled_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("raise_at");
    QTest::addColumn<QStringList>("fetched");

    QTest::newRow("site, cancelled at its third page")
        << QStringLiteral("https://site.fr/") << 3
        << QStringList {"https://site.fr/", "https://site.fr/contact", "https://site.fr/contacts"};
    QTest::newRow("result page, cancelled during its first site")
        << QStringLiteral("https://www.google.com/search?q=x") << 2
        << QStringList {"https://www.google.com/search?q=x", "https://un.fr/"};
}

void TestContactFinder::starts_no_get_once_cancelled()
{
    QFETCH(QString, url);
    QFETCH(int, raise_at);
    QFETCH(QStringList, fetched);
    std::atomic_bool cancelled {false};
    const auto client = std::make_shared<FlagRaisingClient>(cancelled, raise_at);
    const ContactFinder finder(2, client);

    finder.find(url, cancelled);

    QCOMPARE(client->urls, fetched);
}

void TestContactFinder::serves_several_threads_at_once()
{
    QStringList urls;
    for (int i = 1; i <= 8; ++i) {
        const QString host = QStringLiteral("parallele-%1.fr").arg(i);
        route_small_site(m_server, host);
        urls.append(QStringLiteral("https://%1/").arg(host));
    }
    QList<ContactScanResult> results(urls.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (qsizetype i = t; i < urls.size(); i += 4)
                results[i] = m_finder.find(urls[i]);
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    for (qsizetype i = 0; i < urls.size(); ++i) {
        const QString domain = QStringLiteral("parallele-%1.fr").arg(i + 1);
        QCOMPARE(results[i].domain, domain);
        QCOMPARE(results[i].found, QStringList {"contact@" + domain});
        QCOMPARE(results[i].pages_checked.size(), 29);
        QCOMPARE(results[i].errors, QStringList());
    }
}

void TestContactFinder::reads_each_engine_answer_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<ResultPageOutcome::Kind>("kind");
    QTest::addColumn<QStringList>("sites");
    for (const EngineAnswer &engine : engine_answers())
        QTest::newRow(qPrintable(engine.name)) << engine.url << engine.kind << engine.sites;
}

// Each engine's answer is told apart; only a page with organic links leads to sites.
// DuckDuckGo and Qwant are fetched in their HTML-only forms.
void TestContactFinder::reads_each_engine_answer()
{
    QFETCH(QString, url);
    QFETCH(ResultPageOutcome::Kind, kind);
    QFETCH(QStringList, sites);
    route_engine_answers(m_server);

    const ContactScanResult result = m_finder.find(url);

    QVERIFY(result.engine_page.has_value());
    QVERIFY(result.engine_page->sent);
    QCOMPARE(result.engine_page->outcome.kind(), kind);
    QCOMPARE(result.engine_page->outcome.links(), static_cast<int>(sites.size()));
    QCOMPARE(result.domain, ContactFinder::domain_from_url(url));
    QCOMPARE(result.pages_checked.first(), url + ENGINE_LINE);
    QStringList found;
    for (const QString &site : sites)
        found.append("contact@" + site);
    found.sort();
    QCOMPARE(result.found, found);
    const QString first_host = m_server.requests().first().host;
    if (url.contains(DUCKDUCKGO_HOST)) {
        QCOMPARE(first_host, QStringLiteral("html.duckduckgo.com"));
        QCOMPARE(m_server.requests().first().target, QByteArray("/html/?q=camille+martin"));
    } else if (url.contains(QWANT_HOST)) {
        QCOMPARE(first_host, QStringLiteral("lite.qwant.com"));
        QCOMPARE(m_server.requests().first().target, QByteArray("/?q=camille+martin"));
    } else {
        QCOMPARE(first_host, QUrl(url).host());
    }
}

void TestContactFinder::suspends_an_engine_that_turns_the_crawl_away_data()
{
    QTest::addColumn<CannedResponse>("page");
    QTest::addColumn<bool>("suspends");
    QTest::addColumn<QString>("word");
    CannedResponse retry = CannedResponse::html("", 503);
    retry.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("3600")));
    QTest::newRow("CAPTCHA") << CannedResponse::html("<form action=\"/captcha\"></form>") << true
                             << "CAPTCHA";
    QTest::newRow("429") << CannedResponse::html("", 429) << true << "HTTP 429";
    QTest::newRow("503 with Retry-After, not waited out") << retry << true << "HTTP 503";
    QTest::newRow("403") << CannedResponse::html("", 403) << true << "HTTP 403";
    QTest::newRow("500 does not suspend") << CannedResponse::html("", 500) << false << "HTTP 500";
    QTest::newRow("empty page does not suspend")
        << CannedResponse::html("<p>rien</p>") << false << "aucun résultat";
}

// Within one session, a suspended engine gets no further request and its URLs say why; the
// other engines go on.
void TestContactFinder::suspends_an_engine_that_turns_the_crawl_away()
{
    QFETCH(CannedResponse, page);
    QFETCH(bool, suspends);
    QFETCH(QString, word);
    m_server.route(GOOGLE_HOST, "/search", page);
    m_server.route("www.google.fr", "/search", page);
    m_server.route(BING_HOST, "/search", CannedResponse::html("<p>rien</p>"));
    CrawlSession session(std::chrono::milliseconds(1));
    const std::atomic_bool never {false};

    const ContactScanResult first = m_finder.find(GOOGLE_PAGE, never, session);
    const ContactScanResult second
        = m_finder.find(QStringLiteral("https://www.google.fr/search?q=autre"), never, session);
    const ContactScanResult other
        = m_finder.find(QStringLiteral("https://www.bing.com/search?q=x"), never, session);

    QCOMPARE(first.engine_page->outcome.short_word(), word);
    QCOMPARE(second.engine_page->sent, !suspends);
    QCOMPARE(second.engine_page->outcome.short_word(), word);
    QCOMPARE(second.pages_checked.isEmpty(), suspends);
    QVERIFY(other.engine_page->sent);
    QCOMPARE(hosts_requested(m_server),
             suspends ? (QStringList {GOOGLE_HOST, BING_HOST})
                      : (QStringList {GOOGLE_HOST, "www.google.fr", BING_HOST}));
    const CrawlSession::EngineTally google = session.engines().at(0);
    QCOMPARE(google.requests, suspends ? 1 : 2);
    QCOMPARE(google.skipped, suspends ? 1 : 0);
    QCOMPARE(google.state(), suspends ? QStringLiteral("suspendu") : word);
}

// Three crawls of one engine host at once: one request in flight at a time, their starts at
// least the interval apart; another engine's host is not held up.
void TestContactFinder::paces_the_requests_to_one_engine_host()
{
    using namespace std::chrono;
    CannedResponse slow = CannedResponse::html("<p>rien</p>");
    slow.delay = milliseconds(150);
    m_server.route(GOOGLE_HOST, "/search", slow);
    m_server.route(BING_HOST, "/search", CannedResponse::html("<p>rien</p>"));
    constexpr milliseconds interval {100};
    CrawlSession session(interval);
    const std::atomic_bool never {false};

    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&, i] {
            m_finder.find(QStringLiteral("https://www.google.com/search?q=%1").arg(i), never,
                          session);
        });
    std::this_thread::sleep_for(milliseconds(30));
    m_finder.find(QStringLiteral("https://www.bing.com/search?q=x"), never, session);
    for (std::thread &thread : threads)
        thread.join();

    QList<steady_clock::time_point> google;
    steady_clock::time_point bing;
    for (const RecordedRequest &request : m_server.requests()) {
        if (request.host == GOOGLE_HOST)
            google.append(request.received);
        else
            bing = request.received;
    }
    QCOMPARE(google.size(), 3);
    for (int i = 1; i < 3; ++i) {
        // The previous request was answered, 150 ms after it arrived, before this one left.
        const auto gap = duration_cast<milliseconds>(google[i] - google[i - 1]);
        QVERIFY2(gap >= milliseconds(150), qPrintable(QString::number(gap.count())));
    }
    QVERIFY(bing < google[1]);
}

void TestContactFinder::stops_waiting_for_an_engine_host_once_cancelled()
{
    using namespace std::chrono;
    m_server.route(GOOGLE_HOST, "/search", CannedResponse::html("<p>rien</p>"));
    CrawlSession session(seconds(60));
    std::atomic_bool cancelled {false};
    m_finder.find(GOOGLE_PAGE, cancelled, session);

    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(100));
        cancelled = true;
    });
    const auto start = steady_clock::now();
    const ContactScanResult result = m_finder.find(GOOGLE_PAGE, cancelled, session);
    canceller.join();

    QVERIFY(steady_clock::now() - start < seconds(5));
    QVERIFY(!result.engine_page.has_value());
    QCOMPARE(m_server.requests().size(), 1);
}

// A turn dropped without being ended (as when the crawl throws) still frees the host and
// counts its request.
void TestContactFinder::frees_an_engine_host_when_a_turn_is_dropped()
{
    using namespace std::chrono;
    CrawlSession session(milliseconds(0));
    const std::atomic_bool never {false};
    {
        const CrawlSession::RequestTurn turn = session.begin_request(0, GOOGLE_HOST, never);
        QCOMPARE(turn.kind(), CrawlSession::Turn::Granted);
    }
    std::atomic_bool cancelled {false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(seconds(2));
        cancelled = true;
    });
    const CrawlSession::RequestTurn again = session.begin_request(0, GOOGLE_HOST, cancelled);
    const CrawlSession::Turn kind = again.kind();
    cancelled = true;
    canceller.join();
    QCOMPARE(kind, CrawlSession::Turn::Granted);
    QCOMPARE(session.engines().at(0).requests, 1);
    QCOMPARE(session.engines().at(0).last->failure(), HttpFailure::Other);
}

// A site whose name merely contains an engine's marker is crawled as a site: its 429 does
// not suspend that engine.
void TestContactFinder::lets_a_look_alike_site_answer_429_without_suspending_the_engine()
{
    m_server.route(GOOGLE_HOST, "/search",
                   CannedResponse::html("<a href=\"https://www.clubbing.fr/\">club</a>"));
    m_server.route("www.clubbing.fr", "/", CannedResponse::html("", 429));
    m_server.route(BING_HOST, "/search", CannedResponse::html("<p>rien</p>"));
    CrawlSession session(std::chrono::milliseconds(1));
    const std::atomic_bool never {false};

    const ContactScanResult google = m_finder.find(GOOGLE_PAGE, never, session);
    const ContactScanResult bing
        = m_finder.find(QStringLiteral("https://www.bing.com/search?q=x"), never, session);

    QCOMPARE(
        google.pages_checked.mid(1, 2),
        (QStringList {"https://www.clubbing.fr/ [429]", "https://www.clubbing.fr/contact [429]"}));
    QVERIFY(bing.engine_page->sent);
    QVERIFY(!session.suspension(1));
    QCOMPARE(hosts_requested(m_server), (QStringList {GOOGLE_HOST, "www.clubbing.fr", BING_HOST}));
}

void TestContactFinder::follows_the_good_links_beside_an_unsplittable_one()
{
    m_server.route(BING_HOST, "/search",
                   CannedResponse::html("<a href=\"https://[oops/\">b</a>"
                                        "<a href=\"https://site-1.fr/\">a</a>"));
    route_small_site(m_server, "site-1.fr");

    const ContactScanResult result
        = m_finder.find(QStringLiteral("https://www.bing.com/search?q=x"));

    QCOMPARE(result.found, QStringList {"contact@site-1.fr"});
    QCOMPARE(result.engine_page->outcome.kind(), ResultPageOutcome::Kind::Results);
    QCOMPARE(hosts_requested(m_server), (QStringList {BING_HOST, "site-1.fr"}));
}

namespace {

using FloodPages = QList<QPair<int, int>>; // first and count of each page's values

// `count` distinct e-mail addresses and phone numbers, numbered from `first`.
QByteArray flood(int first, int count, const QString &host)
{
    QByteArray page;
    for (int i = first; i < first + count; ++i) {
        page += QStringLiteral("<p>v%1@%2 01 45 %3 %4 10</p>")
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .arg(host)
                    .arg(10 + i / 100)
                    .arg(i % 100, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    }
    return page;
}

} // namespace

void TestContactFinder::bounds_the_values_of_a_flood_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<FloodPages>("pages");
    QTest::addColumn<int>("emails"); // kept, and as many phones
    QTest::addColumn<int>("ignored"); // e-mails and phones

    using Pages = FloodPages;
    QTest::newRow("one page at the limit") << "crue-1.fr" << Pages {{0, 100}} << 100 << 0;
    QTest::newRow("one page past the limit") << "crue-2.fr" << Pages {{0, 150}} << 100 << 100;
    QTest::newRow("one site past the limit")
        << "crue-3.fr" << Pages {{0, 100}, {100, 100}, {200, 100}, {300, 100}} << 300 << 200;
    QTest::newRow("pages repeating each other")
        << "crue-4.fr" << Pages {{0, 100}, {0, 100}} << 100 << 0;
    QTest::newRow("a value dropped on one page, kept from another")
        << "crue-5.fr" << Pages {{0, 150}, {100, 50}} << 150 << 0;
}

// A flood keeps the first values of each kind, per page and per site, and the source's
// block says how many were dropped, once.
void TestContactFinder::bounds_the_values_of_a_flood()
{
    QFETCH(QString, host);
    QFETCH(FloodPages, pages);
    QFETCH(int, emails);
    QFETCH(int, ignored);
    for (qsizetype i = 0; i < pages.size(); ++i)
        m_server.route(host, ContactFinder::CANDIDATE_PATHS[i],
                       CannedResponse::html(flood(pages[i].first, pages[i].second, host)));
    m_server.route(
        GOOGLE_HOST, "/search",
        CannedResponse::html(QStringLiteral("<a href=\"https://%1/\">s</a>").arg(host).toUtf8()));

    const ContactScanResult site = m_finder.find(QStringLiteral("https://%1/").arg(host));
    const ContactScanResult linked = m_finder.find(GOOGLE_PAGE);

    QCOMPARE(site.found.size(), emails);
    QCOMPARE(site.phones.size(), emails);
    QCOMPARE(site.found.first(), QStringLiteral("v0000@") + host);
    const QStringList notice = ignored == 0
        ? QStringList()
        : QStringList {QStringLiteral("   ⚠ %1 valeur(s) ignorée(s) au-delà de la limite sur %2.")
                           .arg(ignored)
                           .arg(host)};
    QCOMPARE(site.notices, notice);
    QCOMPARE(linked.notices, notice);
    QCOMPARE(linked.found, site.found);
}

void TestContactFinder::drops_overlong_values_and_format_characters()
{
    const QString host = QStringLiteral("bornes.fr");
    const QByteArray long_local(320 - QByteArray("@bornes.fr").size(), 'a');
    // The street pattern bounds the street's name, not the spaces around it.
    const QByteArray spaces(200 - QByteArray("1 rueHaute, 75001 Paris").size(), ' ');
    m_server.route(host, "/",
                   CannedResponse::html("<p>" + long_local + "@bornes.fr</p><p>x" + long_local
                                        + "@bornes.fr</p><p>1 rue" + spaces
                                        + "Haute, 75001 Paris</p><p>2 rue " + spaces
                                        + "Basse, 75002 Paris</p>"
                                          "<p>3 rue \xe2\x80\xaeHaute\xe2\x80\xac, 75003 Paris</p>"
                                          "<a href=\"mailto:\xe2\x81\xa6"
                                          "ecrire@bornes.fr\xe2\x81\xa9\">e</a>"));

    const ContactScanResult result = m_finder.find(QStringLiteral("https://bornes.fr/"));

    QCOMPARE(result.found,
             (QStringList {QString::fromLatin1(long_local) + "@bornes.fr", "ecrire@bornes.fr"}));
    QCOMPARE(result.addresses,
             (QStringList {"1 rue" + QString::fromLatin1(spaces) + "Haute, 75001 Paris",
                           "3 rue Haute, 75003 Paris"}));

    // A domain written with a bidirectional control is stored without it.
    const ContactScanResult controlled
        = m_finder.find(QStringLiteral("https://bornes\u202E.fr\u202C/"));
    QCOMPARE(controlled.domain, QStringLiteral("bornes.fr"));
    QCOMPARE(controlled.suggestions, ContactFinder::standard_emails("bornes.fr"));
}

// Pages that each take most of a time-out: once they have waited three time-outs in all,
// the remaining pages are not asked for.
void TestContactFinder::gives_up_a_slow_site()
{
    CannedResponse slow = CannedResponse::html("<p>lent@lambin.fr</p>");
    slow.delay = std::chrono::milliseconds(1100);
    for (const QString &path : ContactFinder::CANDIDATE_PATHS)
        m_server.route("lambin.fr", path, slow);
    const ContactFinder finder(2, CurlHttpClient::loopback(m_server.port()));

    const ContactScanResult result = finder.find(QStringLiteral("https://lambin.fr/"));

    const QStringList pages = ContactFinder::candidate_pages(QStringLiteral("https://lambin.fr/"));
    QCOMPARE(m_server.requests().size(), 6);
    QCOMPARE(result.pages_checked.size(), 6);
    QStringList skipped;
    for (const QString &page : pages.mid(6))
        skipped.append(page + " -> site trop lent, page non demandée");
    QCOMPARE(result.errors, skipped);
    QCOMPARE(result.found, QStringList {"lent@lambin.fr"});
    QCOMPARE(result.notices,
             QStringList {QStringLiteral("   ⚠ Site trop lent : lambin.fr abandonné après 6 s.")});
}

// The stop ends a GET in flight at once, not at its time-out.
void TestContactFinder::cuts_a_get_short_once_cancelled()
{
    using namespace std::chrono;
    m_server.route("muet.fr", "/", CannedResponse::hang());
    const ContactFinder finder(30, CurlHttpClient::loopback(m_server.port()));
    std::atomic_bool cancelled {false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(200));
        cancelled = true;
    });

    const auto start = steady_clock::now();
    finder.find(QStringLiteral("https://muet.fr/"), cancelled);
    const auto elapsed = steady_clock::now() - start;
    canceller.join();

    QVERIFY2(elapsed < milliseconds(1000),
             qPrintable(QString::number(duration_cast<milliseconds>(elapsed).count())));
    QCOMPARE(m_server.requests().size(), 1);
}

// Two result pages of one scan linking the same site: it is crawled once, and each page
// gives what it would have given alone.
void TestContactFinder::crawls_a_site_once_per_session()
{
    m_server.route(GOOGLE_HOST, "/search",
                   CannedResponse::html("<a href=\"https://partage.fr/a\">a</a>"
                                        "<a href=\"https://seul.fr/\">s</a>"));
    m_server.route(BING_HOST, "/search",
                   CannedResponse::html("<a href=\"https://partage.fr/b\">b</a>"));
    route_small_site(m_server, "partage.fr");
    route_small_site(m_server, "seul.fr");
    const QString bing_page = QStringLiteral("https://www.bing.com/search?q=x");
    const ContactScanResult google_alone = m_finder.find(GOOGLE_PAGE);
    const ContactScanResult bing_alone = m_finder.find(bing_page);
    const ContactScanResult site_alone = m_finder.find(QStringLiteral("https://partage.fr/c"));
    m_server.clear_requests();

    CrawlSession session(std::chrono::milliseconds(1));
    const std::atomic_bool never {false};
    const ContactScanResult google = m_finder.find(GOOGLE_PAGE, never, session);
    const ContactScanResult bing = m_finder.find(bing_page, never, session);
    const ContactScanResult site
        = m_finder.find(QStringLiteral("https://partage.fr/c"), never, session);

    // The two result pages, each site's candidate pages, and the linked pages /a and /b.
    QCOMPARE(m_server.requests().size(), 2 + 29 + 29 + 2);
    for (const auto &[shared, alone] : {std::pair(google, google_alone),
                                        std::pair(bing, bing_alone), std::pair(site, site_alone)}) {
        QCOMPARE(shared.domain, alone.domain);
        QCOMPARE(shared.found, alone.found);
        QCOMPARE(shared.suggestions, alone.suggestions);
        QCOMPARE(shared.pages_checked, alone.pages_checked);
        QCOMPARE(shared.errors, alone.errors);
        QCOMPARE(shared.notices, alone.notices);
    }
    // Nothing is kept across sessions.
    m_finder.find(QStringLiteral("https://partage.fr/"));
    QCOMPARE(m_server.requests().size(), 2 + 29 + 29 + 2 + 29);
}

void TestContactFinder::crawls_a_site_once_for_two_threads_at_once()
{
    CannedResponse slow = CannedResponse::html("<p>contact@commun.fr</p>");
    slow.delay = std::chrono::milliseconds(300);
    m_server.route("commun.fr", "/", slow);
    m_server.route(GOOGLE_HOST, "/search",
                   CannedResponse::html("<a href=\"https://commun.fr/\">c</a>"));
    m_server.route(BING_HOST, "/search",
                   CannedResponse::html("<a href=\"https://commun.fr/x\">c</a>"));
    CrawlSession session(std::chrono::milliseconds(1));
    const std::atomic_bool never {false};

    ContactScanResult google;
    ContactScanResult bing;
    std::thread other([&] { google = m_finder.find(GOOGLE_PAGE, never, session); });
    bing = m_finder.find(QStringLiteral("https://www.bing.com/search?q=x"), never, session);
    other.join();

    int site_gets = 0;
    for (const RecordedRequest &request : m_server.requests())
        site_gets += request.host == QLatin1String("commun.fr") ? 1 : 0;
    // The candidate pages once, and the page /x that Bing links to.
    QCOMPARE(site_gets, 29 + 1);
    QCOMPARE(google.found, QStringList {"contact@commun.fr"});
    QCOMPARE(bing.found, QStringList {"contact@commun.fr"});
    QCOMPARE(bing.pages_checked.value(1), QStringLiteral("https://commun.fr/x [404]"));
    QCOMPARE(google.pages_checked.mid(1), bing.pages_checked.mid(2));
}

// A crawl waiting for another thread's crawl of the same site gives up with the stop, and
// so does that crawl.
void TestContactFinder::stops_waiting_for_a_site_once_cancelled()
{
    using namespace std::chrono;
    m_server.route("bloque.fr", "/", CannedResponse::hang());
    const ContactFinder finder(30, CurlHttpClient::loopback(m_server.port()));
    CrawlSession session;
    std::atomic_bool cancelled {false};

    const auto start = steady_clock::now();
    ContactScanResult first;
    std::thread crawler(
        [&] { first = finder.find(QStringLiteral("https://bloque.fr/"), cancelled, session); });
    std::this_thread::sleep_for(milliseconds(100));
    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(200));
        cancelled = true;
    });
    const ContactScanResult second
        = finder.find(QStringLiteral("https://bloque.fr/autre"), cancelled, session);
    crawler.join();
    canceller.join();

    QVERIFY(steady_clock::now() - start < seconds(2));
    QCOMPARE(second.domain, QStringLiteral("bloque.fr"));
    QVERIFY(second.pages_checked.isEmpty() && second.errors.isEmpty());
    QCOMPARE(m_server.requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestContactFinder)
#include "test_contact_finder.moc"
