#pragma once

// A loopback HTTP server for tests, on cpp-httplib.
//
// It listens on 127.0.0.1 (or another loopback address) on a free port and answers GET
// requests from canned responses, chosen by Host header and path; every request it receives
// is recorded, with its arrival time.
//
//     HttpFixture server;
//     server.route("site-a.localhost", "/contact", CannedResponse::html("<a href=...>"));
//     server.route("www.google.com", "/search", CannedResponse::html(results_page));
//     auto http = CurlHttpClient::loopback(server.port());  // every host reaches the fixture
//     ...
//     QCOMPARE(server.requests().first().header("User-Agent"), expected);
//
// Without a loopback client, curl reaches the fixture by itself for "localhost" and every
// "*.localhost" name: server.base_url("site-a.localhost") gives "http://site-a.localhost:PORT".
// Requests without a route get a 404. The destructor stops the server; a connection the
// client keeps alive delays that by up to one second.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct CannedResponse
{
    int status = 200;
    QByteArray content_type = "text/html; charset=utf-8"; // empty: no Content-Type header
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers, e.g. Location
    std::chrono::milliseconds delay {0}; // wait before answering
    bool never_answer = false; // hold the request until the fixture stops
    // Chunked transfer, so without Content-Length. `endless` repeats `body` until the client
    // goes away; a non-zero `trickle` sends one byte of `body` per interval, for ever.
    bool chunked = false;
    bool endless = false;
    std::chrono::milliseconds trickle {0};
    // Let the server compress a text body (brotli or gzip) when the client accepts it.
    bool compressible = false;

    static CannedResponse html(const QByteArray &body, int status = 200)
    {
        CannedResponse response;
        response.status = status;
        response.body = body;
        return response;
    }
    static CannedResponse redirect(const QByteArray &location, int status = 302)
    {
        CannedResponse response;
        response.status = status;
        response.headers.append({"Location", location});
        return response;
    }
    static CannedResponse hang()
    {
        CannedResponse response;
        response.never_answer = true;
        return response;
    }
    static CannedResponse endless_body(const QByteArray &chunk)
    {
        CannedResponse response = html(chunk);
        response.chunked = true;
        response.endless = true;
        return response;
    }
    static CannedResponse trickling(std::chrono::milliseconds interval)
    {
        CannedResponse response = html("<p>lent</p>");
        response.chunked = true;
        response.trickle = interval;
        return response;
    }
};

struct RecordedRequest
{
    QString host; // Host header, lower-case, without port
    QString path; // decoded path, without query
    QByteArray target; // request target as it arrived: percent-encoding kept, query included
    QList<QPair<QByteArray, QByteArray>> headers;
    int remote_port = 0; // the same on consecutive requests of one kept-alive connection
    std::chrono::steady_clock::time_point received;

    // First value of a header, name compared without case; empty when absent.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

class HttpFixture
{
public:
    // `address`: a loopback address, 127.0.0.1 unless a test needs a second host.
    explicit HttpFixture(const char *address = "127.0.0.1")
    {
        m_server.set_tcp_nodelay(true);
        m_server.set_keep_alive_max_count(100000);
        m_server.set_keep_alive_timeout(1);
        m_server.new_task_queue = [] { return new httplib::ThreadPool(64); };
        m_server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            answer(request, response);
        });
        const int port = m_server.bind_to_any_port(address);
        if (port <= 0)
            qFatal("HttpFixture: cannot bind a loopback port");
        m_port = static_cast<quint16>(port);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~HttpFixture()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_server.stop();
        m_thread.join();
    }

    HttpFixture(const HttpFixture &) = delete;
    HttpFixture &operator=(const HttpFixture &) = delete;

    quint16 port() const { return m_port; }

    // "http://{host}:{port}", for clients that resolve *.localhost to loopback (curl does).
    QString base_url(const QString &host = QStringLiteral("localhost")) const
    {
        return QStringLiteral("http://%1:%2").arg(host).arg(m_port);
    }

    // Answers GET requests for `path` (decoded, without query) on `host` (without port) with
    // `response`, replacing any earlier route of that host and path.
    void route(const QString &host, const QString &path, const CannedResponse &response)
    {
        const std::lock_guard lock(m_mutex);
        m_routes.insert({host.toLower(), path}, response);
    }

    // Answers the requests for `path` on `host` whose User-Agent starts with "Mozilla/" (a
    // browser's, or a program that passes for one) with `response`, before any route of
    // that host and path: a site that shows a browser another page than a program.
    void route_for_browsers(const QString &host, const QString &path,
                            const CannedResponse &response)
    {
        const std::lock_guard lock(m_mutex);
        m_browser_routes.insert({host.toLower(), path}, response);
    }

    // Every request received so far, in arrival order.
    QList<RecordedRequest> requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

    void clear_requests()
    {
        const std::lock_guard lock(m_mutex);
        m_requests.clear();
    }

private:
    static QString host_without_port(const std::string &host_header)
    {
        QString host = QString::fromStdString(host_header).toLower();
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon > host.lastIndexOf(QLatin1Char(']')))
            host.truncate(colon);
        return host;
    }

    void answer(const httplib::Request &request, httplib::Response &response)
    {
        RecordedRequest recorded;
        recorded.received = std::chrono::steady_clock::now();
        recorded.host = host_without_port(request.get_header_value("Host"));
        recorded.path = QString::fromStdString(request.path);
        recorded.target = QByteArray::fromStdString(request.target);
        recorded.remote_port = request.remote_port;
        for (const auto &[name, value] : request.headers)
            recorded.headers.append(
                {QByteArray::fromStdString(name), QByteArray::fromStdString(value)});

        CannedResponse canned;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.append(recorded);
            const QPair<QString, QString> key {recorded.host, recorded.path};
            if (recorded.header("User-Agent").startsWith("Mozilla/")
                && m_browser_routes.contains(key))
                canned = m_browser_routes.value(key);
            else
                canned = m_routes.value(key, CannedResponse::html("Not found", 404));
        }
        // cpp-httplib compresses every text response the client accepts compressed, which
        // would hide the size of the bodies tests send (and brotli is slow on large ones).
        // The request belongs to the server, which passes it as const only to handlers.
        if (!canned.compressible)
            const_cast<httplib::Request &>(request).headers.erase("Accept-Encoding");
        if (canned.never_answer || canned.delay.count() > 0) {
            std::unique_lock lock(m_mutex);
            if (canned.never_answer)
                m_wake.wait(lock, [this] { return m_stopping; });
            else
                m_wake.wait_for(lock, canned.delay, [this] { return m_stopping; });
        }

        response.status = canned.status;
        for (const auto &[name, value] : canned.headers)
            response.set_header(name.toStdString(), value.toStdString());
        if (canned.chunked)
            provide_chunked(canned, response);
        else if (canned.content_type.isEmpty())
            response.body = canned.body.toStdString();
        else
            response.set_content(canned.body.toStdString(), canned.content_type.toStdString());
    }

    void provide_chunked(const CannedResponse &canned, httplib::Response &response)
    {
        const std::string body = canned.body.toStdString();
        const bool endless = canned.endless;
        const std::chrono::milliseconds trickle = canned.trickle;
        response.set_chunked_content_provider(
            canned.content_type.toStdString(),
            [this, body, endless, trickle,
             offset = std::size_t(0)](std::size_t, httplib::DataSink &sink) mutable {
                if (body.empty() || stopping())
                    return false;
                if (trickle.count() > 0) {
                    std::unique_lock lock(m_mutex);
                    if (m_wake.wait_for(lock, trickle, [this] { return m_stopping; }))
                        return false;
                    lock.unlock();
                    const bool written = sink.write(body.data() + offset % body.size(), 1);
                    ++offset;
                    return written;
                }
                if (!sink.write(body.data(), body.size()))
                    return false;
                if (!endless)
                    sink.done();
                return true;
            });
    }

    bool stopping() const
    {
        const std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    httplib::Server m_server;
    quint16 m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    QMap<QPair<QString, QString>, CannedResponse> m_routes;
    QMap<QPair<QString, QString>, CannedResponse> m_browser_routes;
    QList<RecordedRequest> m_requests;
};
