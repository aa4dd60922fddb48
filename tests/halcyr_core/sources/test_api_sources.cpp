#include "sources/api_sources.h"
#include "sources/brave_search_api.h"
#include "sources/kagi_search_api.h"
#include "sources/mojeek_api.h"
#include "sources/searxng_instance.h"
#include "sources/source_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

Q_DECLARE_METATYPE(ApiSource::Id)
Q_DECLARE_METATYPE(ApiAnswer::Kind)

namespace {

const QString KEY = QStringLiteral("k3y-Secret_42");

HttpResponse response(int status, const QByteArray &body, HttpHeaders headers = {},
                      const QByteArray &retry_after = {})
{
    HttpResponse answer;
    answer.status = status;
    answer.body = QString::fromUtf8(body);
    answer.headers = std::move(headers);
    answer.retry_after = retry_after;
    return answer;
}

} // namespace

class TestApiSources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rows_carry_no_key();
    void requests_carry_the_key_for_their_host_only();
    void bases_must_be_https_or_loopback_http_data();
    void bases_must_be_https_or_loopback_http();
    void answers_data();
    void answers();
    void brave_rate_windows();
    void sources_of_the_choices();
    void settings_round_trip_without_keys();
};

void TestApiSources::rows_carry_no_key()
{
    for (const ApiSource::Id id : ApiSource::ids()) {
        const auto source = ApiSources::make(
            id, id == ApiSource::Id::Searxng ? QStringLiteral("https://searx.example") : KEY);
        const QString row = source->row_url(QStringLiteral("\"06 12\" spam"));
        QVERIFY2(!row.contains(KEY), qPrintable(row));
        QVERIFY(source->serves(row));
        QVERIFY(row.startsWith(QLatin1String("https://")));
    }
    QCOMPARE(BraveSearchApi(KEY).row_url(QStringLiteral("a b")),
             QStringLiteral("https://api.search.brave.com/res/v1/web/search?q=a%20b&count=20"));
    QCOMPARE(MojeekApi(KEY).row_url(QStringLiteral("a&b")),
             QStringLiteral("https://api.mojeek.com/search?q=a%26b&fmt=json"));
    QCOMPARE(KagiSearchApi(KEY).row_url(QStringLiteral("é")),
             QStringLiteral("https://kagi.com/api/v0/search?q=%C3%A9"));
    QCOMPARE(SearxngInstance(QStringLiteral("https://searx.example/")).row_url(QStringLiteral("x")),
             QStringLiteral("https://searx.example/search?q=x&format=json"));
    QVERIFY(!BraveSearchApi(KEY).serves(QStringLiteral("https://search.brave.com/search?q=x")));
}

void TestApiSources::requests_carry_the_key_for_their_host_only()
{
    const BraveSearchApi brave(KEY);
    const QString row = brave.row_url(QStringLiteral("x"));
    const ApiSource::Request request = brave.request(row);
    QCOMPARE(request.url, row);
    QVERIFY(request.headers.contains({"X-Subscription-Token", KEY.toUtf8()}));
    QVERIFY(request.headers.contains({"Accept", "application/json"}));

    const KagiSearchApi kagi(KEY);
    const ApiSource::Request kagi_request = kagi.request(kagi.row_url(QStringLiteral("x")));
    QVERIFY(kagi_request.headers.contains({"Authorization", "Bot " + KEY.toUtf8()}));
    QVERIFY(!kagi_request.url.contains(KEY));

    const MojeekApi mojeek(KEY);
    const QString mojeek_row = mojeek.row_url(QStringLiteral("x"));
    QCOMPARE(mojeek.request(mojeek_row).url, mojeek_row + QStringLiteral("&api_key=") + KEY);
}

void TestApiSources::bases_must_be_https_or_loopback_http_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://searx.example.org" << true;
    QTest::newRow("https with path") << "https://example.org/searx" << true;
    QTest::newRow("http public") << "http://searx.example.org" << false;
    QTest::newRow("http localhost") << "http://localhost:8888" << true;
    QTest::newRow("http *.localhost") << "http://searx.localhost:8888" << true;
    QTest::newRow("http 127.0.0.2") << "http://127.0.0.2:8080" << true;
    QTest::newRow("http ::1") << "http://[::1]:8080" << true;
    QTest::newRow("http private") << "http://192.168.1.10" << false;
    QTest::newRow("http IPv4-mapped loopback") << "http://[::ffff:127.0.0.1]:8080" << false;
    QTest::newRow("http localhost lookalike") << "http://localhost.example.org" << false;
    QTest::newRow("ftp") << "ftp://searx.example.org" << false;
    QTest::newRow("user info") << "https://user:pass@searx.example.org" << false;
    QTest::newRow("no scheme") << "searx.example.org" << false;
    QTest::newRow("empty") << "" << false;
}

void TestApiSources::bases_must_be_https_or_loopback_http()
{
    QFETCH(QString, base);
    QFETCH(bool, allowed);
    QCOMPARE(ApiSource::is_allowed_base(base), allowed);
    if (allowed)
        QVERIFY(SearxngInstance(base).row_url(QStringLiteral("x")).startsWith(base));
    else
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BraveSearchApi(KEY, base));
}

void TestApiSources::answers_data()
{
    using Kind = ApiAnswer::Kind;
    using Id = ApiSource::Id;
    QTest::addColumn<ApiSource::Id>("id");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("retry_after");
    QTest::addColumn<ApiAnswer::Kind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("urls");

    const QByteArray brave_ok = R"J({"type":"search","web":{"results":[
        {"url":"https://a.example/p","title":"A","description":"d"},
        {"url":"javascript:alert(1)","title":"X"},
        {"url":"http://b.example/","title":"B"}]}})J";
    QTest::newRow("brave results")
        << Id::Brave << 200 << brave_ok << QByteArray() << Kind::Results << ""
        << QStringList {"https://a.example/p", "http://b.example/"};
    QTest::newRow("brave no web results")
        << Id::Brave << 200 << QByteArray(R"({"type":"search","query":{"original":"x"}})")
        << QByteArray() << Kind::Empty << "" << QStringList();
    QTest::newRow("brave web not an object")
        << Id::Brave << 200 << QByteArray(R"({"type":"search","web":[1]})") << QByteArray()
        << Kind::Unreadable << "réponse illisible" << QStringList();
    QTest::newRow("brave results not an array")
        << Id::Brave << 200 << QByteArray(R"({"web":{"results":{"url":"https://a.example"}}})")
        << QByteArray() << Kind::Unreadable << "réponse illisible" << QStringList();
    QTest::newRow("brave result not an object")
        << Id::Brave << 200 << QByteArray(R"({"web":{"results":["https://a.example"]}})")
        << QByteArray() << Kind::Unreadable << "réponse illisible" << QStringList();
    QTest::newRow("not json") << Id::Brave << 200 << QByteArray("<html>nope</html>") << QByteArray()
                              << Kind::Unreadable << "réponse illisible" << QStringList();
    QTest::newRow("json array") << Id::Kagi << 200 << QByteArray("[]") << QByteArray()
                                << Kind::Unreadable << "réponse illisible" << QStringList();
    QTest::newRow("truncated json")
        << Id::Searxng << 200 << QByteArray(R"({"results":[{"url":"https://a.example")")
        << QByteArray() << Kind::Unreadable << "réponse illisible" << QStringList();
    QTest::newRow("401") << Id::Brave << 401 << QByteArray("{}") << QByteArray() << Kind::KeyRefused
                         << "clé refusée (HTTP 401)" << QStringList();
    QTest::newRow("403 keyed") << Id::Kagi << 403 << QByteArray() << QByteArray()
                               << Kind::KeyRefused << "clé refusée (HTTP 403)" << QStringList();
    QTest::newRow("403 searxng") << Id::Searxng << 403 << QByteArray("Forbidden") << QByteArray()
                                 << Kind::NoJson << SearxngInstance::NO_JSON_REASON
                                 << QStringList();
    QTest::newRow("429") << Id::Brave << 429 << QByteArray() << QByteArray("3") << Kind::RateLimited
                         << "trop de requêtes (HTTP 429)" << QStringList();
    QTest::newRow("brave quota") << Id::Brave << 429
                                 << QByteArray(R"({"error":{"code":"QUOTA_LIMITED"}})")
                                 << QByteArray() << Kind::QuotaExhausted << "quota épuisé"
                                 << QStringList();
    QTest::newRow("402") << Id::Kagi << 402 << QByteArray() << QByteArray() << Kind::QuotaExhausted
                         << "quota épuisé" << QStringList();
    QTest::newRow("500") << Id::Mojeek << 500 << QByteArray() << QByteArray() << Kind::Error
                         << "erreur HTTP 500" << QStringList();
    QTest::newRow("redirect") << Id::Kagi << 302 << QByteArray() << QByteArray() << Kind::Redirected
                              << "réponse inattendue (redirection)" << QStringList();
    QTest::newRow("mojeek results")
        << Id::Mojeek << 200
        << QByteArray(
               R"({"response":{"status":"OK","results":[{"url":"https://m.example/","title":"M","desc":"d"}]}})")
        << QByteArray() << Kind::Results << "" << QStringList {"https://m.example/"};
    QTest::newRow("mojeek daily limit")
        << Id::Mojeek << 200
        << QByteArray(R"({"response":{"status":"ERROR: Daily Limit Reached"}})") << QByteArray()
        << Kind::QuotaExhausted << "quota épuisé" << QStringList();
    QTest::newRow("mojeek bad key")
        << Id::Mojeek << 200 << QByteArray(R"({"response":{"status":"ERROR: Invalid API key"}})")
        << QByteArray() << Kind::KeyRefused << "clé refusée (HTTP 200)" << QStringList();
    QTest::newRow("mojeek other error")
        << Id::Mojeek << 200
        << QByteArray(R"({"response":{"status":"ERROR: k3y-Secret_42 is down"}})") << QByteArray()
        << Kind::Error << "ERROR: •••• is down" << QStringList();
    QTest::newRow("mojeek no status")
        << Id::Mojeek << 200 << QByteArray(R"({"response":{"results":[]}})") << QByteArray()
        << Kind::Unreadable << "réponse illisible" << QStringList();
    QTest::newRow("kagi results and related")
        << Id::Kagi << 200
        << QByteArray(
               R"({"meta":{"id":"1"},"data":[{"t":0,"url":"https://k.example/","title":"K","snippet":"s"},{"t":1,"list":["a","b"]}]})")
        << QByteArray() << Kind::Results << "" << QStringList {"https://k.example/"};
    QTest::newRow("kagi no credit")
        << Id::Kagi << 200
        << QByteArray(R"({"meta":{},"data":null,"error":[{"code":1,"msg":"Insufficient credit"}]})")
        << QByteArray() << Kind::QuotaExhausted << "quota épuisé" << QStringList();
    QTest::newRow("kagi no data") << Id::Kagi << 200 << QByteArray(R"({"meta":{}})") << QByteArray()
                                  << Kind::Unreadable << "réponse illisible" << QStringList();
    QTest::newRow("searxng results")
        << Id::Searxng << 200
        << QByteArray(
               R"({"query":"x","results":[{"url":"https://s.example/","title":"S","content":"c"}],"unresponsive_engines":[["google","CAPTCHA"]]})")
        << QByteArray() << Kind::Results << "" << QStringList {"https://s.example/"};
    QTest::newRow("searxng empty") << Id::Searxng << 200 << QByteArray(R"({"results":[]})")
                                   << QByteArray() << Kind::Empty << "" << QStringList();
}

void TestApiSources::answers()
{
    QFETCH(ApiSource::Id, id);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, retry_after);
    QFETCH(ApiAnswer::Kind, kind);
    QFETCH(QString, reason);
    QFETCH(QStringList, urls);
    const auto source = ApiSources::make(
        id, id == ApiSource::Id::Searxng ? QStringLiteral("https://searx.example") : KEY);
    const ApiAnswer answer = source->read(response(status, body, {}, retry_after));
    QCOMPARE(answer.kind, kind);
    QCOMPARE(answer.reason, reason);
    QStringList got;
    for (const ApiResult &result : answer.results)
        got.append(result.url);
    QCOMPARE(got, urls);
    if (!retry_after.isEmpty())
        QCOMPARE(answer.wait, std::optional(std::chrono::seconds(retry_after.toInt())));
}

void TestApiSources::brave_rate_windows()
{
    const BraveSearchApi brave(KEY);
    const QByteArray ok = R"({"type":"search","web":{"results":[]}})";
    ApiAnswer answer = brave.read(response(
        200, ok, {{"X-RateLimit-Remaining", "1, 1799"}, {"X-RateLimit-Reset", "1, 2419200"}}));
    QCOMPARE(answer.remaining, std::optional(1799));
    QVERIFY(!answer.wait);
    answer = brave.read(response(
        200, ok, {{"x-ratelimit-remaining", "0, 1798"}, {"x-ratelimit-reset", "2, 2419199"}}));
    QCOMPARE(answer.remaining, std::optional(1798));
    QCOMPARE(answer.wait, std::optional(std::chrono::seconds(2)));
    answer = brave.read(response(429, {}, {{"X-RateLimit-Reset", "1, 100"}}));
    QCOMPARE(answer.wait, std::optional(std::chrono::seconds(1)));
    answer = brave.read(response(200, ok, {{"X-RateLimit-Remaining", "lots"}}));
    QVERIFY(!answer.remaining);
}

void TestApiSources::sources_of_the_choices()
{
    SourceChoices choices;
    choices.sources_on = {ApiSource::Id::Kagi, ApiSource::Id::Brave, ApiSource::Id::Searxng,
                          ApiSource::Id::Mojeek};
    choices.searxng_instance = QStringLiteral("http://searx.example.org"); // refused: no https
    const QMap<ApiSource::Id, QString> keys
        = {{ApiSource::Id::Brave, KEY}, {ApiSource::Id::Kagi, KEY}, {ApiSource::Id::Mojeek, "  "}};
    const ApiSources sources = ApiSources::from(choices, keys);
    QStringList names;
    for (const auto &source : sources.all())
        names.append(source->name());
    QCOMPARE(names, QStringList({"Brave Search", "Kagi"}));
    const QString kagi_row = sources.all().back()->row_url(QStringLiteral("x"));
    QCOMPARE(sources.serving(kagi_row), sources.all().back().get());
    QCOMPARE(sources.serving(QStringLiteral("https://www.bing.com/search?q=x")), nullptr);

    choices.sources_on = {ApiSource::Id::Kagi};
    QCOMPARE(ApiSources::from(choices, keys).all().size(), std::size_t(1));
}

void TestApiSources::settings_round_trip_without_keys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/sources.ini"));
    const SourceSettings settings(path);
    QCOMPARE(settings.load(), SourceChoices());
    SourceChoices choices;
    choices.engines_off = {QStringLiteral("Google"), QStringLiteral("Qwant")};
    choices.engines_in_browser = {QStringLiteral("Bing"), QStringLiteral("Startpage")};
    choices.sources_on = {ApiSource::Id::Brave, ApiSource::Id::Searxng};
    choices.searxng_instance = QStringLiteral("https://searx.example");
    choices.timestamp_service = QStringLiteral("https://tsa.example/tsr");
    settings.save(choices);
    QCOMPARE(SourceSettings(path).load(), choices);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(KEY.toUtf8()));
}

QTEST_GUILESS_MAIN(TestApiSources)
#include "test_api_sources.moc"
