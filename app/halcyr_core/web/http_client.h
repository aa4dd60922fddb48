#pragma once

#include "web/loopback_origin.h"
#include "web/wire_exchange.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <stdexcept>
#include <string>

// Request headers, as (name, value) pairs sent in this order.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse
{
    int status = 0;
    QString body; // decoded text of the response body
    QString final_url; // URL of the response, after redirects; empty when the client does not say
    QByteArray retry_after; // the response's Retry-After header, empty when absent
    HttpHeaders headers {}; // every header of the response (of its last hop), in order
    WireExchange exchange {}; // the last hop as it went over the connection

    // First value of a header, name compared without case; empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// The answer to a POST: its status, Content-Type and body, as bytes (transfer and content
// codings undone).
struct HttpPostResponse
{
    int status = 0;
    QByteArray content_type;
    QByteArray body;
};

// Why a GET gave no response.
enum class HttpFailure {
    NameNotResolved,
    ConnectionFailed, // refused or reset
    TimedOut,
    TlsFailure,
    AddressRefused, // every address of the host is refused by the address policy
    BodyTooLarge,
    Cancelled, // the caller's cancellation flag was raised during the transfer
    Other, // malformed URL, unsupported protocol, too many redirects...
};

// The kind in French, for the console: "délai d'attente dépassé"...
QString describe(HttpFailure kind);

// A GET that gave no response. The message is meant for the user (it carries the transport
// library's own message, or a French text).
class HttpError : public std::runtime_error
{
public:
    explicit HttpError(const std::string &message, HttpFailure kind = HttpFailure::Other)
        : std::runtime_error(message), m_kind(kind)
    {
    }

    HttpFailure kind() const { return m_kind; }

private:
    HttpFailure m_kind;
};

// Plain HTTP GET, giving the final status and the decoded body. Implementations must allow
// concurrent calls from several threads on one instance.
class HttpClient
{
public:
    virtual ~HttpClient();

    // Throws HttpError when no response could be obtained. Any status, 4xx and 5xx included,
    // is a response. Once `cancel` is true, the GET ends within a few hundred milliseconds
    // as HttpFailure::Cancelled.
    virtual HttpResponse get(const QString &url, const HttpHeaders &headers, int timeout_seconds,
                             const std::atomic_bool &cancel)
        = 0;
    // The same GET, never cancelled.
    HttpResponse get(const QString &url, const HttpHeaders &headers, int timeout_seconds);

    // One GET that follows no redirect, for requests whose headers must reach no other
    // host: a 3xx is a response like any other. This base class cannot make it and throws
    // HttpError.
    virtual HttpResponse get_without_redirect(const QString &url, const HttpHeaders &headers,
                                              int timeout_seconds, const std::atomic_bool &cancel);
    // get_without_redirect to a service the user runs on this machine and named by its
    // origin: a client with an address policy lets it connect to a loopback address
    // (LoopbackOrigin::is_loopback) besides what its policy permits, when the URL has exactly
    // that origin; any other URL goes under the policy alone. This base class sends it as
    // get_without_redirect.
    virtual HttpResponse get_from_local_service(const QString &url, const HttpHeaders &headers,
                                                int timeout_seconds, const std::atomic_bool &cancel,
                                                const LoopbackOrigin &origin);
    // Sends `body` as `content_type` and gives the answer, a redirect included (it is not
    // followed). Throws HttpError as `get` does; a client without POST throws it at once.
    virtual HttpPostResponse post(const QString &url, const HttpHeaders &headers,
                                  const QByteArray &content_type, const QByteArray &body,
                                  int timeout_seconds);
};
