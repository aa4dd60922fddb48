#include "web/curl_http_client.h"

#include "support/http_fixture.h"
#include "support/silent_listener.h"

#include <QtTest>

#include <chrono>
#include <thread>

namespace {

const HttpHeaders AGENT {{"User-Agent", "Testeur/1.0"}};

QString error_of(HttpClient &client, const QString &url, int timeout = 5)
{
    try {
        client.get(url, AGENT, timeout);
    } catch (const HttpError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

std::optional<HttpFailure> failure_of(HttpClient &client, const QString &url, int timeout = 5)
{
    try {
        client.get(url, AGENT, timeout);
    } catch (const HttpError &error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

Q_DECLARE_METATYPE(CannedResponse)
Q_DECLARE_METATYPE(HttpFailure)

class TestCurlHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sends_the_request_to_the_loopback_server();
    void reaches_localhost_names_without_loopback();
    void returns_error_statuses_as_responses();
    void decodes_the_body_data();
    void decodes_the_body();
    void accepts_compressed_responses();
    void percent_encodes_non_ascii_paths();
    void follows_redirects();
    void refuses_bad_redirects_data();
    void refuses_bad_redirects();
    void rejects_malformed_urls_data();
    void rejects_malformed_urls();
    void times_out_on_a_silent_server_data();
    void times_out_on_a_silent_server();
    void reports_a_refused_connection();
    void bounds_the_body_size_data();
    void bounds_the_body_size();
    void keeps_the_connection_alive();
    void reports_the_final_url_and_retry_after();
    void tells_failure_kinds_apart_data();
    void tells_failure_kinds_apart();
    void refuses_non_public_addresses_data();
    void refuses_non_public_addresses();
    void keeps_a_permitted_connection_from_a_stricter_client();
    void reaches_a_local_service_at_its_origin_only_data();
    void reaches_a_local_service_at_its_origin_only();
    void leaves_no_local_service_connection_behind();
    void ignores_the_proxy_variables_data();
    void ignores_the_proxy_variables();
    void ends_a_transfer_once_cancelled_data();
    void ends_a_transfer_once_cancelled();
    void sends_nothing_once_cancelled();
    void gives_the_exchange_as_on_the_wire_data();
    void gives_the_exchange_as_on_the_wire();

private:
    HttpFixture m_server;
    std::shared_ptr<CurlHttpClient> m_client = CurlHttpClient::loopback(m_server.port());
};

void TestCurlHttpClient::sends_the_request_to_the_loopback_server()
{
    m_server.clear_requests();
    m_server.route("www.google.com", "/search", CannedResponse::html("résultats"));

    const HttpResponse response
        = m_client->get("https://www.google.com/search?q=jean+dupont#top", AGENT, 5);

    QCOMPARE(response.status, 200);
    QCOMPARE(response.body, QStringLiteral("résultats"));
    const QList<RecordedRequest> requests = m_server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].host, QStringLiteral("www.google.com"));
    QCOMPARE(requests[0].target, QByteArray("/search?q=jean+dupont"));
    QCOMPARE(requests[0].header("user-agent"), QByteArray("Testeur/1.0"));
}

void TestCurlHttpClient::reaches_localhost_names_without_loopback()
{
    m_server.route("site-a.localhost", "/", CannedResponse::html("accueil"));
    CurlHttpClient direct;
    const HttpResponse response = direct.get(m_server.base_url("site-a.localhost") + "/", AGENT, 5);
    QCOMPARE(response.body, QStringLiteral("accueil"));
}

void TestCurlHttpClient::returns_error_statuses_as_responses()
{
    m_server.route("site.fr", "/gone", CannedResponse::html("parti", 410));
    const HttpResponse gone = m_client->get("https://site.fr/gone", AGENT, 5);
    QCOMPARE(gone.status, 410);
    QCOMPARE(gone.body, QStringLiteral("parti"));
    QCOMPARE(m_client->get("https://site.fr/absent", AGENT, 5).status, 404);
}

void TestCurlHttpClient::decodes_the_body_data()
{
    QTest::addColumn<QByteArray>("content_type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("header latin-1") << QByteArray("text/html; charset=ISO-8859-1")
                                    << QByteArray("caf\xe9") << QStringLiteral("café");
    QTest::newRow("header quoted windows-1252") << QByteArray("text/html; charset=\"windows-1252\"")
                                                << QByteArray("\x80 5") << QStringLiteral("€ 5");
    QTest::newRow("meta charset") << QByteArray("text/html")
                                  << QByteArray("<meta charset=\"iso-8859-1\"><p>caf\xe9</p>")
                                  << QStringLiteral("<meta charset=\"iso-8859-1\"><p>café</p>");
    QTest::newRow("meta http-equiv")
        << QByteArray()
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=windows-1252\">\x80")
        << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=windows-1252\">€");
    QTest::newRow("header wins over meta") << QByteArray("text/html; charset=utf-8")
                                           << QByteArray("<meta charset=\"iso-8859-1\">caf\xc3\xa9")
                                           << QStringLiteral("<meta charset=\"iso-8859-1\">café");
    QTest::newRow("unknown charset falls back to utf-8")
        << QByteArray("text/html; charset=x-martien") << QByteArray("caf\xc3\xa9")
        << QStringLiteral("café");
    QTest::newRow("no charset is utf-8")
        << QByteArray("text/plain") << QByteArray("caf\xc3\xa9") << QStringLiteral("café");
    QTest::newRow("invalid utf-8 replaced") << QByteArray("text/html; charset=utf-8")
                                            << QByteArray("a\xff"
                                                          "b\xc3")
                                            << QStringLiteral("a\uFFFDb\uFFFD");
}

void TestCurlHttpClient::decodes_the_body()
{
    QFETCH(QByteArray, content_type);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    CannedResponse canned = CannedResponse::html(body);
    canned.content_type = content_type;
    m_server.route("charset.localhost", "/page", canned);
    QCOMPARE(m_client->get("https://charset.localhost/page", AGENT, 5).body, text);
}

void TestCurlHttpClient::accepts_compressed_responses()
{
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("<p>Ligne %1 : écrire à contact@site.fr</p>").arg(i);
    CannedResponse canned = CannedResponse::html(text.toUtf8());
    canned.compressible = true;
    m_server.route("compresse.fr", "/", canned);
    m_server.clear_requests();

    QCOMPARE(m_client->get("https://compresse.fr/", AGENT, 5).body, text);
    const QByteArray accepted = m_server.requests().last().header("Accept-Encoding");
    QVERIFY2(accepted.contains("gzip") && accepted.contains("br"), accepted.constData());
}

void TestCurlHttpClient::percent_encodes_non_ascii_paths()
{
    m_server.clear_requests();
    m_server.route("mairie.fr", "/mentions-légales", CannedResponse::html("mentions"));

    const HttpResponse response = m_client->get("https://mairie.fr/mentions-légales", AGENT, 5);

    QCOMPARE(response.status, 200);
    QCOMPARE(m_server.requests().last().target, QByteArray("/mentions-l%C3%A9gales"));
}

void TestCurlHttpClient::follows_redirects()
{
    m_server.clear_requests();
    m_server.route("old.fr", "/contact", CannedResponse::redirect("/nous-contacter", 301));
    m_server.route("old.fr", "/nous-contacter",
                   CannedResponse::redirect("https://new.fr/contact?from=old", 302));
    m_server.route("new.fr", "/contact", CannedResponse::html("nouvelle adresse"));

    const HttpResponse response = m_client->get("https://old.fr/contact", AGENT, 5);

    QCOMPARE(response.status, 200);
    QCOMPARE(response.body, QStringLiteral("nouvelle adresse"));
    const QList<RecordedRequest> requests = m_server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[2].host, QStringLiteral("new.fr"));
    QCOMPARE(requests[2].target, QByteArray("/contact?from=old"));
    QCOMPARE(requests[2].header("User-Agent"), QByteArray("Testeur/1.0"));
}

void TestCurlHttpClient::refuses_bad_redirects_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");

    QTest::newRow("endless loop") << QStringLiteral("https://loop.fr/a")
                                  << QStringLiteral("trop de redirections");
    QTest::newRow("eleven hops") << QStringLiteral("https://hops.fr/11")
                                 << QStringLiteral("trop de redirections");
    QTest::newRow("to ftp") << QStringLiteral("https://ftp-redirect.fr/")
                            << QStringLiteral("protocole non pris en charge : ftp");
    QTest::newRow("to file") << QStringLiteral("https://file-redirect.fr/")
                             << QStringLiteral("protocole non pris en charge : file");
}

void TestCurlHttpClient::refuses_bad_redirects()
{
    QFETCH(QString, url);
    QFETCH(QString, error);
    m_server.route("loop.fr", "/a", CannedResponse::redirect("/b"));
    m_server.route("loop.fr", "/b", CannedResponse::redirect("/a"));
    for (int hop = 1; hop <= 11; ++hop)
        m_server.route("hops.fr", QStringLiteral("/%1").arg(hop),
                       CannedResponse::redirect(QByteArray::number(hop - 1)));
    m_server.route("hops.fr", "/0", CannedResponse::html("arrivé"));
    m_server.route("ftp-redirect.fr", "/", CannedResponse::redirect("ftp://files.fr/x"));
    m_server.route("file-redirect.fr", "/", CannedResponse::redirect("file:///etc/passwd"));

    QVERIFY2(error_of(*m_client, url).contains(error), qPrintable(error_of(*m_client, url)));
}

void TestCurlHttpClient::rejects_malformed_urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");

    QTest::newRow("space in host")
        << QStringLiteral("https://exa mple.fr/") << QStringLiteral("URL invalide");
    QTest::newRow("no host") << QStringLiteral("https:///contact")
                             << QStringLiteral("URL invalide");
    QTest::newRow("ftp") << QStringLiteral("ftp://site.fr/") << QStringLiteral("protocole");
    QTest::newRow("relative") << QStringLiteral("/contact") << QStringLiteral("URL invalide");
}

void TestCurlHttpClient::rejects_malformed_urls()
{
    QFETCH(QString, url);
    QFETCH(QString, error);
    QVERIFY2(error_of(*m_client, url).contains(error), qPrintable(error_of(*m_client, url)));
}

void TestCurlHttpClient::times_out_on_a_silent_server_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("reads the request, never answers") << QStringLiteral("hang");
    QTest::newRow("trickles one byte every 100 ms for ever") << QStringLiteral("trickle");
    QTest::newRow("accepts the connection, never reads") << QStringLiteral("backlog");
}

// The time-out bounds the whole GET: each of these would otherwise never end.
void TestCurlHttpClient::times_out_on_a_silent_server()
{
    QFETCH(QString, server);
    m_server.route("slow.fr", "/", CannedResponse::hang());
    m_server.route("trickle.fr", "/", CannedResponse::trickling(std::chrono::milliseconds(100)));
    SilentListener listener;

    QString error;
    if (server == QLatin1String("hang"))
        error = error_of(*m_client, "https://slow.fr/", 1);
    else if (server == QLatin1String("trickle"))
        error = error_of(*m_client, "https://trickle.fr/", 1);
    else
        error = error_of(*CurlHttpClient::loopback(listener.port()), "https://site.fr/", 1);
    QVERIFY2(error.contains("timed out"), qPrintable(error));
}

void TestCurlHttpClient::reports_a_refused_connection()
{
    quint16 closed_port = 0;
    {
        HttpFixture stopped;
        closed_port = stopped.port();
    }
    const QString error = error_of(*CurlHttpClient::loopback(closed_port), "https://site.fr/");
    QVERIFY2(error.contains("Failed to connect") || error.contains("Couldn't connect"),
             qPrintable(error));
}

void TestCurlHttpClient::bounds_the_body_size_data()
{
    QTest::addColumn<CannedResponse>("response");
    QTest::addColumn<qsizetype>("size"); // of the decoded body; -1: refused

    const qsizetype cap = CurlHttpClient::MAX_BODY_BYTES;
    QCOMPARE(cap, qsizetype(8 * 1024 * 1024));
    const auto deflated = [](qsizetype size) {
        // qCompress gives a zlib stream behind a 4-byte length: the "deflate" encoding.
        CannedResponse response = CannedResponse::html(qCompress(QByteArray(size, 'a')).mid(4));
        response.content_type = "application/octet-stream";
        response.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
        return response;
    };
    CannedResponse chunked = CannedResponse::html(QByteArray(cap, 'a'));
    chunked.chunked = true;

    QTest::newRow("at the cap") << CannedResponse::html(QByteArray(cap, 'a')) << cap;
    QTest::newRow("one byte over, with Content-Length")
        << CannedResponse::html(QByteArray(cap + 1, 'a')) << qsizetype(-1);
    QTest::newRow("at the cap, without Content-Length") << chunked << cap;
    QTest::newRow("endless, without Content-Length")
        << CannedResponse::endless_body(QByteArray(64 * 1024, 'a')) << qsizetype(-1);
    QTest::newRow("compressed, decoded at the cap") << deflated(cap) << cap;
    QTest::newRow("compressed, inflating past the cap") << deflated(cap * 3) << qsizetype(-1);
}

void TestCurlHttpClient::bounds_the_body_size()
{
    QFETCH(CannedResponse, response);
    QFETCH(qsizetype, size);
    m_server.route("big.fr", "/", response);

    if (size >= 0) {
        QCOMPARE(m_client->get("https://big.fr/", AGENT, 5).body.size(), size);
    } else {
        const QString error = error_of(*m_client, "https://big.fr/");
        QVERIFY2(error.contains(QStringLiteral("réponse trop volumineuse (plus de 8 Mo)")),
                 qPrintable(error));
    }
    // The connection cut short leaves the client able to fetch again.
    m_server.route("big.fr", "/after", CannedResponse::html("suite"));
    QCOMPARE(m_client->get("https://big.fr/after", AGENT, 5).body, QStringLiteral("suite"));
}

void TestCurlHttpClient::keeps_the_connection_alive()
{
    m_server.route("alive.fr", "/1", CannedResponse::html("un"));
    m_server.route("alive.fr", "/2", CannedResponse::html("deux"));
    m_server.route("autre.fr", "/", CannedResponse::html("ailleurs"));
    m_server.clear_requests();

    // A GET to another host in between does not close the first host's connection.
    m_client->get("https://alive.fr/1", AGENT, 5);
    m_client->get("https://autre.fr/", AGENT, 5);
    m_client->get("https://alive.fr/2", AGENT, 5);

    const QList<RecordedRequest> requests = m_server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].remote_port, requests[2].remote_port);
    QVERIFY(requests[1].remote_port != requests[0].remote_port);
}

void TestCurlHttpClient::reports_the_final_url_and_retry_after()
{
    m_server.route("moteur.fr", "/search", CannedResponse::redirect("/sorry/index?continue=1"));
    CannedResponse limited = CannedResponse::html("attendez", 503);
    limited.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("120")));
    m_server.route("moteur.fr", "/sorry/index", limited);
    m_server.route("direct.fr", "/", CannedResponse::html("ici"));

    const HttpResponse redirected = m_client->get("https://moteur.fr/search?q=x", AGENT, 5);
    QCOMPARE(redirected.status, 503);
    QCOMPARE(QUrl(redirected.final_url).path(), QStringLiteral("/sorry/index"));
    QCOMPARE(QUrl(redirected.final_url).host(), QStringLiteral("moteur.fr"));
    QCOMPARE(redirected.retry_after, QByteArray("120"));

    const HttpResponse direct = m_client->get("https://direct.fr/", AGENT, 5);
    QCOMPARE(direct.final_url, QStringLiteral("https://direct.fr/"));
    QCOMPARE(direct.retry_after, QByteArray());
}

void TestCurlHttpClient::tells_failure_kinds_apart_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<HttpFailure>("kind");
    QTest::newRow("connection refused") << "closed port" << HttpFailure::ConnectionFailed;
    QTest::newRow("never answers") << "hang" << HttpFailure::TimedOut;
    QTest::newRow("never accepts") << "backlog" << HttpFailure::TimedOut;
    QTest::newRow("plain HTTP where TLS is expected") << "plain" << HttpFailure::TlsFailure;
    QTest::newRow("body too large") << "big" << HttpFailure::BodyTooLarge;
    QTest::newRow("too many redirects") << "loop" << HttpFailure::Other;
}

void TestCurlHttpClient::tells_failure_kinds_apart()
{
    QFETCH(QString, server);
    QFETCH(HttpFailure, kind);
    m_server.route("slow.fr", "/", CannedResponse::hang());
    m_server.route("big.fr", "/", CannedResponse::endless_body(QByteArray(64 * 1024, 'a')));
    m_server.route("loop.fr", "/a", CannedResponse::redirect("/a"));
    SilentListener listener;
    quint16 closed_port = 0;
    {
        HttpFixture stopped;
        closed_port = stopped.port();
    }

    std::optional<HttpFailure> failure;
    if (server == QLatin1String("closed port"))
        failure = failure_of(*CurlHttpClient::loopback(closed_port), "https://site.fr/");
    else if (server == QLatin1String("hang"))
        failure = failure_of(*m_client, "https://slow.fr/", 1);
    else if (server == QLatin1String("backlog"))
        failure = failure_of(*CurlHttpClient::loopback(listener.port()), "https://site.fr/", 1);
    else if (server == QLatin1String("plain"))
        failure = failure_of(*std::make_shared<CurlHttpClient>(),
                             QStringLiteral("https://localhost:%1/").arg(m_server.port()));
    else if (server == QLatin1String("big"))
        failure = failure_of(*m_client, "https://big.fr/");
    else
        failure = failure_of(*m_client, "https://loop.fr/a");
    QVERIFY(failure.has_value());
    QCOMPARE(*failure, kind);
}

void TestCurlHttpClient::refuses_non_public_addresses_data()
{
    QTest::addColumn<QString>("allowances"); // of the client's policy
    QTest::addColumn<QString>("target"); // the URL, {1}: port of 127.0.0.1, {2}: of 127.0.0.2
    QTest::addColumn<bool>("loopback"); // a loopback client, which always connects to 127.0.0.1

    QTest::newRow("loopback client, nothing allowed") << ""
                                                      << "https://site.fr/" << true;
    QTest::newRow("localhost name, nothing allowed") << ""
                                                     << "http://site.localhost:{1}/" << false;
    QTest::newRow("another loopback host than the one allowed") << "127.0.0.1"
                                                                << "http://127.0.0.2:{2}/" << false;
    QTest::newRow("decimal literal") << ""
                                     << "http://2130706433:{1}/" << false;
    QTest::newRow("hexadecimal literal") << ""
                                         << "http://0x7f000001:{1}/" << false;
    QTest::newRow("IPv4-mapped literal") << ""
                                         << "http://[::ffff:127.0.0.1]:{1}/" << false;
    QTest::newRow("IPv6 loopback, only IPv4 allowed") << "127.0.0.0/8"
                                                      << "http://[::1]:{1}/" << false;
    QTest::newRow("redirect to a host not allowed")
        << "127.0.0.1"
        << "http://127.0.0.1:{1}/vers-reseau-local" << false;
}

// Refused before anything is sent: the server of the refused address receives nothing.
void TestCurlHttpClient::refuses_non_public_addresses()
{
    QFETCH(QString, allowances);
    QFETCH(QString, target);
    QFETCH(bool, loopback);
    HttpFixture local("127.0.0.2");
    m_server.route("127.0.0.1", "/vers-reseau-local",
                   CannedResponse::redirect(local.base_url("127.0.0.2").toUtf8() + "/admin"));
    m_server.clear_requests();
    const QString url = QString(target)
                            .replace("{1}", QString::number(m_server.port()))
                            .replace("{2}", QString::number(local.port()));
    const AddressPolicy policy(allowances);
    const std::shared_ptr<CurlHttpClient> client = loopback
        ? CurlHttpClient::loopback(m_server.port(), policy)
        : std::make_shared<CurlHttpClient>(policy);

    try {
        client->get(url, AGENT, 5);
        QFAIL("the GET went through");
    } catch (const HttpError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("adresse non publique refusée"));
        QCOMPARE(error.kind(), HttpFailure::AddressRefused);
    }
    QCOMPARE(local.requests().size(), 0);
    QCOMPARE(m_server.requests().size(), url.endsWith("/vers-reseau-local") ? 1 : 0);
}

// A connection kept alive by a client that may reach loopback does not serve a GET of a
// client that may not.
void TestCurlHttpClient::keeps_a_permitted_connection_from_a_stricter_client()
{
    m_server.route("partage.fr", "/", CannedResponse::html("ok"));
    m_server.clear_requests();
    QCOMPARE(m_client->get("https://partage.fr/", AGENT, 5).status, 200);
    const auto strict = CurlHttpClient::loopback(m_server.port(), AddressPolicy());
    QCOMPARE(failure_of(*strict, "https://partage.fr/"), HttpFailure::AddressRefused);
    QCOMPARE(m_server.requests().size(), 1);
}

void TestCurlHttpClient::reaches_a_local_service_at_its_origin_only_data()
{
    // {1}: port of the server on 127.0.0.1, {2}: of a second one there, {3}: of 127.0.0.2.
    QTest::addColumn<QString>("origin"); // the service the user named
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("reached");

    QTest::newRow("its origin, loopback literal")
        << "http://127.0.0.1:{1}"
        << "http://127.0.0.1:{1}/search?q=test&format=json" << true;
    QTest::newRow("its origin, localhost name") << "http://searx.localhost:{1}/"
                                                << "http://searx.localhost:{1}/search" << true;
    QTest::newRow("its origin, host in capitals") << "http://searx.localhost:{1}"
                                                  << "http://SEARX.localhost:{1}/search" << true;
    QTest::newRow("another loopback port") << "http://127.0.0.1:{1}"
                                           << "http://127.0.0.1:{2}/search" << false;
    QTest::newRow("another loopback address") << "http://127.0.0.1:{1}"
                                              << "http://127.0.0.2:{3}/search" << false;
    QTest::newRow("another loopback host name, same address and port")
        << "http://127.0.0.1:{1}"
        << "http://searx.localhost:{1}/search" << false;
    QTest::newRow("another localhost name") << "http://searx.localhost:{1}"
                                            << "http://admin.localhost:{1}/search" << false;
    QTest::newRow("another scheme") << "https://127.0.0.1:{1}"
                                    << "http://127.0.0.1:{1}/" << false;
    QTest::newRow("a redirect from its origin") << "http://127.0.0.1:{1}"
                                                << "http://127.0.0.1:{1}/vers-reseau-local" << true;
}

// Under a policy of public addresses only, as the application runs: the origin the user
// named reaches its loopback server; every other URL is refused before anything is sent.
void TestCurlHttpClient::reaches_a_local_service_at_its_origin_only()
{
    QFETCH(QString, origin);
    QFETCH(QString, url);
    QFETCH(bool, reached);
    HttpFixture second;
    HttpFixture local("127.0.0.2");
    for (HttpFixture *server : {&m_server, &second}) {
        for (const char *host : {"127.0.0.1", "searx.localhost", "admin.localhost"})
            server->route(host, "/search", CannedResponse::html("résultats"));
    }
    local.route("127.0.0.2", "/search", CannedResponse::html("résultats"));
    m_server.route("127.0.0.1", "/vers-reseau-local",
                   CannedResponse::redirect(local.base_url("127.0.0.2").toUtf8() + "/search"));
    m_server.clear_requests();
    const auto expand = [&](QString text) {
        return text.replace("{1}", QString::number(m_server.port()))
            .replace("{2}", QString::number(second.port()))
            .replace("{3}", QString::number(local.port()));
    };
    const std::optional<LoopbackOrigin> named = LoopbackOrigin::of(expand(origin));
    QVERIFY(named);
    CurlHttpClient client {AddressPolicy()};
    const std::atomic_bool never {false};

    try {
        const HttpResponse response
            = client.get_from_local_service(expand(url), AGENT, 5, never, *named);
        QVERIFY2(reached, "the GET went through");
        QCOMPARE(response.status, url.endsWith("/vers-reseau-local") ? 302 : 200);
        QCOMPARE(m_server.requests().size(), 1);
    } catch (const HttpError &error) {
        QVERIFY2(!reached, error.what());
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("adresse non publique refusée"));
        QCOMPARE(error.kind(), HttpFailure::AddressRefused);
        QCOMPARE(m_server.requests().size(), 0);
    }
    QCOMPARE(second.requests().size(), 0);
    QCOMPARE(local.requests().size(), 0);
}

// The connection opened for the local service is closed after its GET: a later GET of the same
// client, on the same thread, to the same host and port opens its own and is refused.
void TestCurlHttpClient::leaves_no_local_service_connection_behind()
{
    m_server.route("127.0.0.1", "/search", CannedResponse::html("résultats"));
    m_server.route("127.0.0.1", "/admin", CannedResponse::html("console"));
    m_server.clear_requests();
    const QString base = m_server.base_url("127.0.0.1");
    CurlHttpClient client {AddressPolicy()};
    const std::atomic_bool never {false};

    QCOMPARE(
        client.get_from_local_service(base + "/search", AGENT, 5, never, *LoopbackOrigin::of(base))
            .status,
        200);
    QCOMPARE(failure_of(client, base + "/admin"), HttpFailure::AddressRefused);
    try {
        client.get_without_redirect(base + "/admin", AGENT, 5, never);
        QFAIL("the GET went through");
    } catch (const HttpError &error) {
        QCOMPARE(error.kind(), HttpFailure::AddressRefused);
    }
    QCOMPARE(m_server.requests().size(), 1);
}

void TestCurlHttpClient::ignores_the_proxy_variables_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("url"); // {1}: port of the target server
    QTest::addColumn<std::optional<HttpFailure>>("failure"); // of the direct GET

    QTest::newRow("http_proxy") << QByteArray("http_proxy") << "http://127.0.0.1:{1}/page"
                                << std::optional<HttpFailure>();
    QTest::newRow("ALL_PROXY") << QByteArray("ALL_PROXY") << "http://127.0.0.1:{1}/page"
                               << std::optional<HttpFailure>();
    // The target speaks plain HTTP: connected to directly, its TLS handshake fails.
    QTest::newRow("HTTPS_PROXY") << QByteArray("HTTPS_PROXY") << "https://localhost:{1}/page"
                                 << std::optional<HttpFailure>(HttpFailure::TlsFailure);
}

// A proxy on loopback, named by the environment, receives nothing: the GET goes straight
// to its target, whose address the policy checks.
void TestCurlHttpClient::ignores_the_proxy_variables()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, url);
    QFETCH(std::optional<HttpFailure>, failure);
    m_server.route("127.0.0.1", "/page", CannedResponse::html("direct"));
    const SilentListener proxy;
    const QByteArray names[] = {variable, "no_proxy", "NO_PROXY"};
    QList<std::optional<QByteArray>> saved;
    for (const QByteArray &name : names)
        saved.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    qputenv(variable, "http://127.0.0.1:" + QByteArray::number(proxy.port()));
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < 3; ++i) {
            if (saved[i])
                qputenv(names[i], *saved[i]);
            else
                qunsetenv(names[i]);
        }
    });

    CurlHttpClient client {AddressPolicy(QStringLiteral("127.0.0.1"))};
    const QString target = QString(url).replace("{1}", QString::number(m_server.port()));
    QCOMPARE(failure_of(client, target, 2), failure);
    QVERIFY(!proxy.was_reached());
}

void TestCurlHttpClient::ends_a_transfer_once_cancelled_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("accepted, never answered") << "hang";
    QTest::newRow("never accepted") << "backlog";
}

// The flag raised 200 ms into a GET allowed 30 s ends it well within a second.
void TestCurlHttpClient::ends_a_transfer_once_cancelled()
{
    using namespace std::chrono;
    QFETCH(QString, server);
    m_server.route("muet.fr", "/", CannedResponse::hang());
    const SilentListener listener;
    const auto client
        = server == QLatin1String("hang") ? m_client : CurlHttpClient::loopback(listener.port());
    std::atomic_bool cancel {false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(200));
        cancel = true;
    });

    const auto start = steady_clock::now();
    std::optional<HttpFailure> failure;
    try {
        client->get("https://muet.fr/", AGENT, 30, cancel);
    } catch (const HttpError &error) {
        failure = error.kind();
    }
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - start);
    canceller.join();

    QCOMPARE(failure, std::optional(HttpFailure::Cancelled));
    QVERIFY2(elapsed < milliseconds(800), qPrintable(QString::number(elapsed.count())));
}

// A GET asked for with the flag already raised sends nothing.
void TestCurlHttpClient::sends_nothing_once_cancelled()
{
    m_server.route("vite.fr", "/", CannedResponse::html("ok"));
    m_server.clear_requests();
    const std::atomic_bool cancel {true};
    try {
        m_client->get("https://vite.fr/", AGENT, 5, cancel);
        QFAIL("the GET went through");
    } catch (const HttpError &error) {
        QCOMPARE(error.kind(), HttpFailure::Cancelled);
    }
    QCOMPARE(m_server.requests().size(), 0);
}

void TestCurlHttpClient::gives_the_exchange_as_on_the_wire_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body_start"); // how the raw body starts
    QTest::newRow("plain") << "plain" << QByteArray("<p>Bonjour");
    QTest::newRow("chunked, framing kept") << "chunked" << QByteArray("f\r\n<p>Bonjour");
    QTest::newRow("compressed, coding kept") << "compressed" << QByteArray();
    QTest::newRow("redirect: the last hop") << "redirect" << QByteArray("<p>Bonjour");
}

void TestCurlHttpClient::gives_the_exchange_as_on_the_wire()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body_start);
    QByteArray body = "<p>Bonjour</p>\n";
    if (kind == QLatin1String("compressed"))
        body = body.repeated(2000);
    CannedResponse canned = CannedResponse::html(body);
    canned.chunked = kind == QLatin1String("chunked");
    canned.compressible = kind == QLatin1String("compressed");
    m_server.route("fil.fr", "/page", canned);
    m_server.route("fil.fr", "/avant", CannedResponse::redirect("/page"));
    const QString path = kind == QLatin1String("redirect") ? "/avant" : "/page";

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const HttpResponse response = m_client->get("https://fil.fr" + path, AGENT, 5);

    const WireExchange &wire = response.exchange;
    QVERIFY2(wire.request_head.startsWith("GET /page HTTP/1.1\r\n"), wire.request_head);
    QVERIFY(wire.request_head.contains("\r\nHost: fil.fr\r\n"));
    QVERIFY(wire.request_head.contains("\r\nUser-Agent: Testeur/1.0\r\n"));
    QVERIFY(wire.request_head.endsWith("\r\n\r\n"));
    QVERIFY2(wire.response_head.startsWith("HTTP/1.1 200 OK\r\n"), wire.response_head);
    QVERIFY(wire.response_head.endsWith("\r\n\r\n"));
    QVERIFY(!wire.body_truncated);
    QCOMPARE(wire.remote_address, QStringLiteral("127.0.0.1"));
    QVERIFY(wire.received >= before && wire.received <= QDateTime::currentDateTimeUtc());
    QCOMPARE(wire.received.timeSpec(), Qt::UTC);
    QCOMPARE(response.body, QString::fromUtf8(body));
    if (kind == QLatin1String("compressed")) {
        QVERIFY(wire.response_head.contains("Content-Encoding: "));
        QVERIFY(wire.response_body.size() < body.size() / 4);
    } else {
        QVERIFY2(wire.response_body.startsWith(body_start), wire.response_body);
    }
}

QTEST_GUILESS_MAIN(TestCurlHttpClient)
#include "test_curl_http_client.moc"
