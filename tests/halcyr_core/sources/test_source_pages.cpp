#include "contacts/contact_finder.h"
#include "sources/api_sources.h"
#include "support/http_fixture.h"
#include "web/curl_http_client.h"

#include <QtTest>

#include <thread>

namespace {

const QString KEY = QStringLiteral("SeCrEt-key-1234");

QByteArray brave_results(const QStringList &urls)
{
    QByteArray items;
    for (const QString &url : urls) {
        if (!items.isEmpty())
            items += ',';
        items += R"({"url":")" + url.toUtf8() + R"(","title":"T","description":"D"})";
    }
    return R"({"type":"search","web":{"results":[)" + items + "]}}";
}

CannedResponse json(const QByteArray &body, int status = 200)
{
    CannedResponse response = CannedResponse::html(body, status);
    response.content_type = "application/json";
    return response;
}

bool carries_key(const RecordedRequest &request)
{
    if (request.target.contains(KEY.toUtf8()))
        return true;
    for (const auto &[name, value] : request.headers) {
        if (value.contains(KEY.toUtf8()))
            return true;
    }
    return false;
}

} // namespace

// A row of an API source read as a result page, against loopback servers playing the APIs.
class TestSourcePages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void results_lead_to_their_sites();
    void a_redirect_is_not_followed();
    void a_short_retry_after_is_honoured_once();
    void refusals_suspend_the_source_data();
    void refusals_suspend_the_source();
    void an_oversized_body_is_a_failure();
    void a_local_instance_is_read_and_its_links_stay_under_the_policy();

private:
    ApiSources sources(ApiSource::Id id) const;
    std::shared_ptr<CrawlSession> session(ApiSource::Id id) const;

    std::unique_ptr<HttpFixture> m_api;
    std::unique_ptr<HttpFixture> m_other; // another loopback host
    std::shared_ptr<ContactFinder> m_finder;
};

void TestSourcePages::init()
{
    m_api = std::make_unique<HttpFixture>();
    m_other = std::make_unique<HttpFixture>("127.0.0.2");
    m_finder = std::make_shared<ContactFinder>(3, std::make_shared<CurlHttpClient>());
}

void TestSourcePages::cleanup()
{
    m_finder.reset();
    m_api.reset();
    m_other.reset();
}

ApiSources TestSourcePages::sources(ApiSource::Id id) const
{
    ApiSources::Bases bases;
    bases.brave = m_api->base_url(QStringLiteral("brave.localhost"));
    bases.mojeek = m_api->base_url(QStringLiteral("mojeek.localhost"));
    bases.kagi = m_api->base_url(QStringLiteral("kagi.localhost"));
    SourceChoices choices;
    choices.sources_on = {id};
    choices.searxng_instance = m_api->base_url(QStringLiteral("searx.localhost"));
    return ApiSources::from(choices, {{id, KEY}}, bases);
}

std::shared_ptr<CrawlSession> TestSourcePages::session(ApiSource::Id id) const
{
    return std::make_shared<CrawlSession>(std::chrono::milliseconds(0), std::function<void()>(),
                                          std::shared_ptr<const TermForms>(),
                                          std::make_shared<const ApiSources>(sources(id)));
}

void TestSourcePages::results_lead_to_their_sites()
{
    const QString site = m_api->base_url(QStringLiteral("site-a.localhost"));
    m_api->route("site-a.localhost", "/contact",
                 CannedResponse::html("<p>Écrire à equipe@site-a.fr</p>"));
    CannedResponse answer = json(brave_results({site + "/fiche", "javascript:void(0);"}));
    answer.headers = {{"X-RateLimit-Remaining", "0, 1234"}, {"X-RateLimit-Reset", "1, 99999"}};
    m_api->route("brave.localhost", "/res/v1/web/search", answer);
    const auto crawl = session(ApiSource::Id::Brave);
    const QString row = crawl->source_of(sources(ApiSource::Id::Brave).all()[0]->row_url("x"))
                            ->row_url(QStringLiteral("\"06 12 34 56 78\""));

    const ContactScanResult result = m_finder->find(row, std::atomic_bool(false), *crawl);

    QVERIFY(result.engine_page);
    QCOMPARE(result.engine_page->engine, CrawlSession::source_index(ApiSource::Id::Brave));
    QCOMPARE(result.engine_page->outcome.kind(), ResultPageOutcome::Kind::Results);
    QCOMPARE(result.engine_page->outcome.links(), 1);
    QCOMPARE(result.found, QStringList {"equipe@site-a.fr"});
    const CrawlSession::EngineTally tally
        = crawl->engines()[CrawlSession::source_index(ApiSource::Id::Brave)];
    QCOMPARE(tally.requests, 1);
    QCOMPARE(tally.pages_read, 1);
    QCOMPARE(tally.remaining, std::optional(1234));

    const QList<RecordedRequest> requests = m_api->requests();
    QCOMPARE(requests.first().host, QStringLiteral("brave.localhost"));
    QCOMPARE(requests.first().header("X-Subscription-Token"), KEY.toUtf8());
    QCOMPARE(requests.first().header("Accept"), QByteArray("application/json"));
    for (const RecordedRequest &request : requests.mid(1)) {
        QCOMPARE(request.host, QStringLiteral("site-a.localhost"));
        QVERIFY(!carries_key(request));
    }
    for (const QString &line : result.pages_checked + result.errors)
        QVERIFY2(!line.contains(KEY), qPrintable(line));
}

void TestSourcePages::a_redirect_is_not_followed()
{
    for (const ApiSource::Id id :
         {ApiSource::Id::Brave, ApiSource::Id::Mojeek, ApiSource::Id::Kagi}) {
        m_api->clear_requests();
        const QString target = QStringLiteral("http://127.0.0.2:%1/steal").arg(m_other->port());
        for (const char *host : {"brave.localhost", "mojeek.localhost", "kagi.localhost"}) {
            for (const char *path : {"/res/v1/web/search", "/search", "/api/v0/search"})
                m_api->route(host, path, CannedResponse::redirect(target.toUtf8()));
        }
        const auto crawl = session(id);
        const QString row = sources(id).all()[0]->row_url(QStringLiteral("x"));
        const ContactScanResult result = m_finder->find(row, std::atomic_bool(false), *crawl);
        QVERIFY(result.engine_page);
        QCOMPARE(result.engine_page->outcome.short_word(),
                 QStringLiteral("réponse inattendue (redirection)"));
        QCOMPARE(m_api->requests().size(), 1);
        QVERIFY(carries_key(m_api->requests().first()));
        QCOMPARE(m_other->requests().size(), 0);
    }
}

void TestSourcePages::a_short_retry_after_is_honoured_once()
{
    CannedResponse limited = json("{}", 429);
    limited.headers = {{"Retry-After", "1"}};
    m_api->route("kagi.localhost", "/api/v0/search", limited);
    const auto crawl = session(ApiSource::Id::Kagi);
    const QString row = sources(ApiSource::Id::Kagi).all()[0]->row_url(QStringLiteral("x"));
    std::optional<ContactScanResult> result;
    std::thread scan([&] { result = m_finder->find(row, std::atomic_bool(false), *crawl); });
    QTRY_COMPARE(m_api->requests().size(), 1);
    m_api->route("kagi.localhost", "/api/v0/search",
                 json(R"({"data":[{"t":0,"url":"https://k.example/","title":"K"}]})"));
    scan.join();
    const QList<RecordedRequest> requests = m_api->requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests[1].received - requests[0].received >= std::chrono::milliseconds(950));
    QCOMPARE(result->engine_page->outcome.kind(), ResultPageOutcome::Kind::Results);
    QVERIFY(!crawl->suspension(CrawlSession::source_index(ApiSource::Id::Kagi)));
}

void TestSourcePages::refusals_suspend_the_source_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("retry_after");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("word");
    const int brave = static_cast<int>(ApiSource::Id::Brave);
    const int mojeek = static_cast<int>(ApiSource::Id::Mojeek);
    const int searxng = static_cast<int>(ApiSource::Id::Searxng);
    QTest::newRow("401") << brave << 401 << QByteArray() << QByteArray("{}")
                         << "clé refusée (HTTP 401)";
    QTest::newRow("403") << brave << 403 << QByteArray() << QByteArray("{}")
                         << "clé refusée (HTTP 403)";
    QTest::newRow("429 without wait")
        << brave << 429 << QByteArray() << QByteArray("{}") << "trop de requêtes (HTTP 429)";
    QTest::newRow("429 waiting too long")
        << brave << 429 << QByteArray("3600") << QByteArray("{}") << "trop de requêtes (HTTP 429)";
    QTest::newRow("quota") << mojeek << 200 << QByteArray()
                           << QByteArray(R"({"response":{"status":"ERROR: Daily Limit Reached"}})")
                           << "quota épuisé";
    QTest::newRow("searxng without json")
        << searxng << 403 << QByteArray() << QByteArray("Forbidden")
        << "cette instance ne sert pas le format JSON : ajoutez « json » à search.formats dans "
           "son settings.yml";
}

void TestSourcePages::refusals_suspend_the_source()
{
    QFETCH(int, source);
    QFETCH(int, status);
    QFETCH(QByteArray, retry_after);
    QFETCH(QByteArray, body);
    QFETCH(QString, word);
    const auto id = static_cast<ApiSource::Id>(source);
    CannedResponse refusal = json(body, status);
    if (!retry_after.isEmpty())
        refusal.headers = {{"Retry-After", retry_after}};
    for (const char *host : {"brave.localhost", "mojeek.localhost", "searx.localhost"}) {
        for (const char *path : {"/res/v1/web/search", "/search"})
            m_api->route(host, path, refusal);
    }
    const auto crawl = session(id);
    const ApiSources configured = sources(id);
    const ContactScanResult first
        = m_finder->find(configured.all()[0]->row_url("a"), std::atomic_bool(false), *crawl);
    QCOMPARE(first.engine_page->outcome.short_word(), word);
    QVERIFY(first.engine_page->sent);
    const ContactScanResult second
        = m_finder->find(configured.all()[0]->row_url("b"), std::atomic_bool(false), *crawl);
    QVERIFY(!second.engine_page->sent);
    QCOMPARE(m_api->requests().size(), 1);
}

void TestSourcePages::an_oversized_body_is_a_failure()
{
    CannedResponse endless = CannedResponse::endless_body(QByteArray(64 * 1024, '['));
    endless.content_type = "application/json";
    m_api->route("searx.localhost", "/search", endless);
    const auto crawl = session(ApiSource::Id::Searxng);
    const ContactScanResult result = m_finder->find(
        sources(ApiSource::Id::Searxng).all()[0]->row_url("x"), std::atomic_bool(false), *crawl);
    QCOMPARE(result.engine_page->outcome.kind(), ResultPageOutcome::Kind::Unreachable);
    QCOMPARE(result.engine_page->outcome.short_word(), QStringLiteral("réponse trop volumineuse"));
}

// The user's own SearXNG instance on http://127.0.0.1, under a policy of public addresses only
// as the application runs (the test rig's allowance is not read): its answer is read, and the
// links it gives to other loopback ports and addresses, to its own host and port, and to another
// loopback name of it, are refused as any page's link to a non-public address is.
void TestSourcePages::a_local_instance_is_read_and_its_links_stay_under_the_policy()
{
    HttpFixture neighbour; // another service on 127.0.0.1
    const QString instance = m_api->base_url(QStringLiteral("127.0.0.1"));
    const QStringList links {
        neighbour.base_url(QStringLiteral("127.0.0.1")) + "/admin",
        m_other->base_url(QStringLiteral("127.0.0.2")) + "/routeur",
        m_api->base_url(QStringLiteral("searx.localhost")) + "/search?q=x&format=json",
        instance + "/preferences",
    };
    QByteArray items;
    for (const QString &link : links) {
        if (!items.isEmpty())
            items += ',';
        items += R"({"url":")" + link.toUtf8() + R"(","title":"T","content":"C"})";
    }
    const CannedResponse page = CannedResponse::html("<p>Écrire à equipe@site-a.fr</p>");
    m_api->route("127.0.0.1", "/search", json(R"({"results":[)" + items + "]}"));
    for (const char *path : {"/preferences", "/contact", "/"})
        m_api->route("127.0.0.1", path, page);
    m_api->route("searx.localhost", "/search", page);
    neighbour.route("127.0.0.1", "/admin", page);
    m_other->route("127.0.0.2", "/routeur", page);
    SourceChoices choices;
    choices.sources_on = {ApiSource::Id::Searxng};
    choices.searxng_instance = instance;
    const auto configured = std::make_shared<const ApiSources>(ApiSources::from(choices, {}));
    CrawlSession crawl(std::chrono::milliseconds(0), std::function<void()>(),
                       std::shared_ptr<const TermForms>(), configured);
    const ContactFinder finder(3, std::make_shared<CurlHttpClient>(AddressPolicy()));

    const ContactScanResult result
        = finder.find(configured->all()[0]->row_url("x"), std::atomic_bool(false), crawl);

    QVERIFY(result.engine_page);
    QCOMPARE(result.engine_page->outcome.kind(), ResultPageOutcome::Kind::Results);
    QCOMPARE(result.engine_page->outcome.links(), links.size());
    QVERIFY(result.found.isEmpty());
    const QList<RecordedRequest> asked = m_api->requests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().path, QStringLiteral("/search"));
    QCOMPARE(asked.first().host, QStringLiteral("127.0.0.1"));
    QCOMPARE(neighbour.requests().size(), 0);
    QCOMPARE(m_other->requests().size(), 0);
    for (const QString &link : links) {
        const QString refused = link + QStringLiteral(" -> adresse non publique refusée");
        QVERIFY2(result.errors.contains(refused), qPrintable(result.errors.join('\n')));
    }
}

QTEST_GUILESS_MAIN(TestSourcePages)
#include "test_source_pages.moc"
