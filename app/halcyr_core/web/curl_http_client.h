#pragma once

#include "web/address_policy.h"
#include "web/http_client.h"

#include <QtGlobal>

#include <memory>

// HttpClient on libcurl.
//
// - Follows up to MAX_REDIRECTS redirects, to http and https URLs only (none for
//   get_without_redirect).
// - Connects only to the addresses its AddressPolicy permits, checked on the address of every
//   new connection (after name resolution, on every redirect hop): a host resolving to a
//   private address, an IP literal in any notation and a redirect to one are refused before
//   anything is sent, as HttpFailure::AddressRefused. get_from_local_service adds loopback
//   addresses for its one origin only, on a connection of its own that is closed after the
//   GET, so that no later GET reuses it past the policy.
// - TLS certificates and host names are verified (against the system store on Windows).
// - Accepts every content encoding curl supports; MAX_BODY_BYTES bounds the decoded body,
//   a larger body is a failure.
// - The time-out bounds the whole request, redirects included (and the connection phase).
// - Ignores the proxy variables of the environment (http_proxy, HTTPS_PROXY, ALL_PROXY...):
//   every connection goes straight to the target, so that the policy checks the target's
//   own address and not a proxy's.
// - A raised cancellation flag ends the transfer within about CANCEL_POLL_MS.
// - Gives, with each response, its exchange as it went over the connection (WireExchange):
//   the request head curl sent, the last response's head and raw body (at most
//   MAX_BODY_BYTES of it), and the address connected to.
// - Keeps one pair of curl handles (easy and multi) per thread, whose connections stay open
//   between GETs: consecutive GETs of a thread to one host reuse their connection. Nothing else is
//   kept between calls (no cookies, no responses).
class CurlHttpClient : public HttpClient
{
public:
    static constexpr int MAX_REDIRECTS = 10;
    static constexpr qsizetype MAX_BODY_BYTES = 8 * 1024 * 1024;
    static constexpr int CANCEL_POLL_MS = 100;

    explicit CurlHttpClient(AddressPolicy policy = AddressPolicy::from_environment());

    // A client that sends every request, whatever its host, to 127.0.0.1:port over plain
    // http, with the URL's host in the Host header (for tests against a local server). The
    // policy must permit 127.0.0.1 for anything to be sent.
    static std::shared_ptr<CurlHttpClient>
    loopback(quint16 port, AddressPolicy policy = AddressPolicy::from_environment());

    using HttpClient::get;
    HttpResponse get(const QString &url, const HttpHeaders &headers, int timeout_seconds,
                     const std::atomic_bool &cancel) override;
    HttpResponse get_without_redirect(const QString &url, const HttpHeaders &headers,
                                      int timeout_seconds, const std::atomic_bool &cancel) override;
    HttpResponse get_from_local_service(const QString &url, const HttpHeaders &headers,
                                        int timeout_seconds, const std::atomic_bool &cancel,
                                        const LoopbackOrigin &origin) override;
    // Under the same address policy, limits and time-out; the exchange is not captured.
    HttpPostResponse post(const QString &url, const HttpHeaders &headers,
                          const QByteArray &content_type, const QByteArray &body,
                          int timeout_seconds) override;

private:
    CurlHttpClient(quint16 loopback_port, AddressPolicy policy);
    // One GET that follows no redirect; with `loopback_too`, it may also connect to a loopback
    // address.
    HttpResponse get_once(const QString &url, const HttpHeaders &headers, int timeout_seconds,
                          const std::atomic_bool &cancel, bool loopback_too);

    quint16 m_loopback_port = 0;
    AddressPolicy m_policy;
    // Tells this client's connections apart from another client's on a shared thread handle.
    quint64 m_id;
};
