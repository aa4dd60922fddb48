#pragma once

#include "contacts/http_client.h"

#include <QtGlobal>

#include <memory>

// HttpClient on libcurl.
//
// - Follows up to MAX_REDIRECTS redirects, to http and https URLs only.
// - TLS certificates and host names are verified.
// - Accepts every content encoding curl supports; MAX_BODY_BYTES bounds the decoded body,
//   a larger body is a failure.
// - The time-out bounds the whole request, redirects included (and the connection phase).
// - Keeps one curl handle per thread, whose connections stay open between GETs: consecutive
//   GETs of a thread to one host reuse their connection. Nothing else is kept between calls
//   (no cookies, no responses).
class CurlHttpClient : public HttpClient
{
public:
    static constexpr int MAX_REDIRECTS = 10;
    static constexpr qsizetype MAX_BODY_BYTES = 8 * 1024 * 1024;

    CurlHttpClient();

    // A client that sends every request, whatever its host, to 127.0.0.1:port over plain
    // http, with the URL's host in the Host header (for tests against a local server).
    static std::shared_ptr<CurlHttpClient> loopback(quint16 port);

    HttpResponse get(const QString &url, const HttpHeaders &headers, int timeout_seconds) override;

private:
    explicit CurlHttpClient(quint16 loopback_port);

    quint16 m_loopback_port = 0;
};
