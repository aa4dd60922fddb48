#include "web/curl_http_client.h"

#include "web/http_body_decoder.h"

#include <QDateTime>
#include <QUrl>

#include <curl/curl.h>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

void ensure_curl_initialised()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
            throw HttpError(std::string("curl_global_init : ") + curl_easy_strerror(code));
    });
}

// The handles of the calling thread: an easy handle and the multi handle that drives it.
// Between GETs of one client the multi handle keeps its connections open (curl reuses them
// per host name), so the pages of one site share one kept-alive connection. A GET of
// another client starts new handles: a connection that client's address policy permitted
// must not serve one whose policy is stricter.
class ThreadHandle
{
public:
    ThreadHandle() = default;
    ThreadHandle(const ThreadHandle &) = delete;
    ThreadHandle &operator=(const ThreadHandle &) = delete;
    ~ThreadHandle() { clean_up(); }

    struct Pair
    {
        CURL *easy;
        CURLM *multi;
    };

    Pair get(quint64 client)
    {
        if (m_easy && m_client != client)
            clean_up();
        if (!m_easy)
            m_easy = curl_easy_init();
        if (!m_multi)
            m_multi = curl_multi_init();
        if (!m_easy || !m_multi)
            throw HttpError("curl_easy_init a échoué");
        m_client = client;
        return {m_easy, m_multi};
    }

private:
    void clean_up()
    {
        if (m_multi)
            curl_multi_cleanup(m_multi);
        if (m_easy)
            curl_easy_cleanup(m_easy);
        m_multi = nullptr;
        m_easy = nullptr;
    }

    CURL *m_easy = nullptr;
    CURLM *m_multi = nullptr;
    quint64 m_client = 0;
};

ThreadHandle::Pair thread_handle(quint64 client)
{
    static thread_local ThreadHandle handle;
    return handle.get(client);
}

quint64 next_client_id()
{
    static std::atomic<quint64> last {0};
    return ++last;
}

// Checks every address curl is about to connect to against the policy.
struct SocketGate
{
    const AddressPolicy &policy;
    bool loopback_too; // loopback addresses are let through besides what the policy permits
    bool refused = false; // an address was refused
    bool permitted = false; // an address was let through
};

std::optional<IpAddress> socket_address(const curl_sockaddr &address)
{
    if (address.family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(&address.addr);
        return IpAddress::from_v4(reinterpret_cast<const quint8 *>(&v4->sin_addr));
    }
    if (address.family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&address.addr);
        return IpAddress::from_v6(reinterpret_cast<const quint8 *>(&v6->sin6_addr));
    }
    return std::nullopt;
}

curl_socket_t open_checked_socket(void *user, curlsocktype, curl_sockaddr *address)
{
    auto *gate = static_cast<SocketGate *>(user);
    const std::optional<IpAddress> ip = socket_address(*address);
    if (!ip
        || !(gate->policy.permits(*ip)
             || (gate->loopback_too && LoopbackOrigin::is_loopback(*ip)))) {
        gate->refused = true;
        return CURL_SOCKET_BAD;
    }
    gate->permitted = true;
    return socket(address->family, address->socktype, address->protocol);
}

HttpFailure failure_of(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpFailure::NameNotResolved;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return HttpFailure::ConnectionFailed;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return HttpFailure::TlsFailure;
    default:
        return HttpFailure::Other;
    }
}

// The URL as it goes out: percent-encoded, without fragment.
QByteArray wire_url(const QString &url, quint16 loopback_port)
{
    QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.isRelative())
        throw HttpError(QStringLiteral("URL invalide : %1").arg(url).toStdString());
    const QString scheme = parsed.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw HttpError(
            QStringLiteral("protocole non pris en charge : %1").arg(scheme).toStdString());
    if (parsed.host().isEmpty())
        throw HttpError(QStringLiteral("URL invalide : %1").arg(url).toStdString());
    if (loopback_port != 0)
        parsed.setScheme(QStringLiteral("http"));
    return parsed.toEncoded(QUrl::RemoveFragment);
}

struct Slist
{
    curl_slist *items = nullptr;
    Slist() = default;
    Slist(const Slist &) = delete;
    Slist &operator=(const Slist &) = delete;
    ~Slist() { curl_slist_free_all(items); }
    void append(const QByteArray &line)
    {
        curl_slist *grown = curl_slist_append(items, line.constData());
        if (!grown)
            throw HttpError("curl_slist_append a échoué");
        items = grown;
    }
};

struct Transfer
{
    QByteArray body;
    bool too_large = false;
    WireExchange wire;
};

// Keeps the bytes of the exchange as curl sends and receives them: the request head, the
// response's header lines (those of the last response, after any 1xx) and the body before
// curl undoes its transfer and content codings, cut at MAX_BODY_BYTES.
int capture_wire(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *wire = &static_cast<Transfer *>(user)->wire;
    const auto bytes = static_cast<qsizetype>(size);
    switch (type) {
    case CURLINFO_HEADER_OUT:
        wire->request_head.append(data, bytes);
        break;
    case CURLINFO_HEADER_IN:
        if (bytes >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
            wire->response_head.clear();
            wire->response_body.clear();
        }
        wire->response_head.append(data, bytes);
        break;
    case CURLINFO_DATA_IN: {
        const qsizetype room = CurlHttpClient::MAX_BODY_BYTES - wire->response_body.size();
        if (bytes > room)
            wire->body_truncated = true;
        wire->response_body.append(data, std::min(bytes, room));
        break;
    }
    default:
        break;
    }
    return 0;
}

size_t write_body(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + static_cast<qsizetype>(bytes) > CurlHttpClient::MAX_BODY_BYTES) {
        transfer->too_large = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// Asks curl to abort the transfer once the caller's flag is raised.
int abort_when_cancelled(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic_bool *>(user)->load() ? 1 : 0;
}

// Leaves the handle without pointers to this call's buffers, keeping its connections.
struct ResetOnExit
{
    CURL *handle;
    ~ResetOnExit() { curl_easy_reset(handle); }
};

HttpError cancelled_error()
{
    return HttpError(describe(HttpFailure::Cancelled).toStdString(), HttpFailure::Cancelled);
}

// Runs the transfer on the multi handle, looking at the cancellation flag at least every
// CANCEL_POLL_MS: curl's own wait between two progress calls lasts up to a second.
CURLcode run(CURL *easy, CURLM *multi, const std::atomic_bool &cancel)
{
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        throw HttpError("curl_multi_add_handle a échoué");
    struct RemoveOnExit
    {
        CURLM *multi;
        CURL *easy;
        ~RemoveOnExit() { curl_multi_remove_handle(multi, easy); }
    } remove {multi, easy};
    for (;;) {
        int running = 0;
        const CURLMcode code = curl_multi_perform(multi, &running);
        if (code != CURLM_OK)
            throw HttpError(curl_multi_strerror(code));
        if (running == 0)
            break;
        if (cancel)
            throw cancelled_error();
        curl_multi_poll(multi, nullptr, 0, CurlHttpClient::CANCEL_POLL_MS, nullptr);
    }
    int left = 0;
    while (const CURLMsg *message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            return message->data.result;
    }
    throw HttpError("curl_multi_info_read : transfert sans fin");
}

struct Hop
{
    long status = 0;
    QByteArray body;
    QByteArray content_type;
    QByteArray location; // absolute redirect target, empty when the response is no redirect
    QByteArray retry_after;
    HttpHeaders headers;
    WireExchange wire;
};

struct Target
{
    QByteArray url;
    quint16 loopback_port;
    quint64 client;
    const AddressPolicy &policy;
    bool loopback_too = false; // for a local service's origin
};

// A GET, or with `post_body` a POST of it.
Hop perform(const Target &target, const HttpHeaders &headers, long timeout_ms,
            const std::atomic_bool &cancel, const QByteArray *post_body = nullptr)
{
    const auto [handle, multi] = thread_handle(target.client);
    ResetOnExit reset {handle};

    Slist header_lines;
    for (const auto &[name, value] : headers)
        header_lines.append(value.isEmpty() ? name + ';' : name + ": " + value);
    Slist connect_to;
    if (target.loopback_port != 0)
        connect_to.append("::127.0.0.1:" + QByteArray::number(target.loopback_port));

    Transfer transfer;
    SocketGate gate {target.policy, target.loopback_too};
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_URL, target.url.constData());
    if (post_body) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, post_body->constData());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(post_body->size()));
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // An empty proxy disables the proxy variables of the environment.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef Q_OS_WIN
    curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, open_checked_socket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &gate);
    if (target.loopback_too) {
        // Neither takes a connection opened under the policy alone nor leaves its own behind.
        curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    }
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_lines.items);
    if (connect_to.items)
        curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to.items);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, abort_when_cancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &cancel);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, capture_wire);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);

    const CURLcode code = run(handle, multi, cancel);
    if (code == CURLE_ABORTED_BY_CALLBACK)
        throw cancelled_error();
    if (transfer.too_large)
        throw HttpError(QStringLiteral("réponse trop volumineuse (plus de %1 Mo)")
                            .arg(CurlHttpClient::MAX_BODY_BYTES / (1024 * 1024))
                            .toStdString(),
                        HttpFailure::BodyTooLarge);
    if (code == CURLE_COULDNT_CONNECT && gate.refused && !gate.permitted)
        throw HttpError(describe(HttpFailure::AddressRefused).toStdString(),
                        HttpFailure::AddressRefused);
    if (code != CURLE_OK)
        throw HttpError(error_text[0] != '\0' ? error_text : curl_easy_strerror(code),
                        failure_of(code));

    Hop hop;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &hop.status);
    const char *content_type = nullptr;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &content_type);
    hop.content_type = content_type;
    if (hop.status >= 300 && hop.status < 400) {
        const char *location = nullptr;
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
        hop.location = location;
    }
    curl_header *retry_after = nullptr;
    if (curl_easy_header(handle, "Retry-After", 0, CURLH_HEADER, -1, &retry_after) == CURLHE_OK)
        hop.retry_after = QByteArray(retry_after->value).trimmed();
    // The headers of the last response curl read (origin -1: any request of the transfer).
    for (curl_header *header = nullptr;
         (header = curl_easy_nextheader(handle, CURLH_HEADER, -1, header));)
        hop.headers.append({QByteArray(header->name), QByteArray(header->value).trimmed()});
    hop.body = std::move(transfer.body);
    const char *remote_address = nullptr;
    curl_easy_getinfo(handle, CURLINFO_PRIMARY_IP, &remote_address);
    hop.wire = std::move(transfer.wire);
    hop.wire.remote_address = QString::fromLatin1(remote_address);
    hop.wire.received = QDateTime::currentDateTimeUtc();
    return hop;
}

} // namespace

// curl's global set-up runs once, from the thread that builds the first client (the main
// thread in practice), before any GET.
CurlHttpClient::CurlHttpClient(AddressPolicy policy) : CurlHttpClient(0, std::move(policy)) { }

CurlHttpClient::CurlHttpClient(quint16 loopback_port, AddressPolicy policy)
    : m_loopback_port(loopback_port), m_policy(std::move(policy)), m_id(next_client_id())
{
    ensure_curl_initialised();
}

std::shared_ptr<CurlHttpClient> CurlHttpClient::loopback(quint16 port, AddressPolicy policy)
{
    return std::shared_ptr<CurlHttpClient>(new CurlHttpClient(port, std::move(policy)));
}

HttpResponse CurlHttpClient::get(const QString &url, const HttpHeaders &headers,
                                 int timeout_seconds, const std::atomic_bool &cancel)
{
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(1, timeout_seconds));
    QString current = url;
    for (int redirects = 0;; ++redirects) {
        const QByteArray target = wire_url(current, m_loopback_port);
        if (cancel)
            throw cancelled_error();
        const auto remaining
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0)
            throw HttpError(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT), HttpFailure::TimedOut);
        Hop hop = perform({target, m_loopback_port, m_id, m_policy}, headers,
                          static_cast<long>(remaining.count()), cancel);
        if (hop.location.isEmpty())
            return {static_cast<int>(hop.status),
                    decode_http_body(hop.body, hop.content_type),
                    current,
                    hop.retry_after,
                    std::move(hop.headers),
                    std::move(hop.wire)};
        if (redirects == MAX_REDIRECTS)
            throw HttpError(QStringLiteral("trop de redirections (plus de %1)")
                                .arg(MAX_REDIRECTS)
                                .toStdString());
        current = QString::fromUtf8(hop.location);
    }
}

HttpResponse CurlHttpClient::get_without_redirect(const QString &url, const HttpHeaders &headers,
                                                  int timeout_seconds,
                                                  const std::atomic_bool &cancel)
{
    return get_once(url, headers, timeout_seconds, cancel, false);
}

HttpResponse CurlHttpClient::get_from_local_service(const QString &url, const HttpHeaders &headers,
                                                    int timeout_seconds,
                                                    const std::atomic_bool &cancel,
                                                    const LoopbackOrigin &origin)
{
    return get_once(url, headers, timeout_seconds, cancel, origin.matches(url));
}

HttpResponse CurlHttpClient::get_once(const QString &url, const HttpHeaders &headers,
                                      int timeout_seconds, const std::atomic_bool &cancel,
                                      bool loopback_too)
{
    const QByteArray target = wire_url(url, m_loopback_port);
    if (cancel)
        throw cancelled_error();
    Hop hop = perform({target, m_loopback_port, m_id, m_policy, loopback_too}, headers,
                      std::max(1, timeout_seconds) * 1000L, cancel);
    return {static_cast<int>(hop.status),
            decode_http_body(hop.body, hop.content_type),
            url,
            hop.retry_after,
            std::move(hop.headers),
            std::move(hop.wire)};
}

HttpPostResponse CurlHttpClient::post(const QString &url, const HttpHeaders &headers,
                                      const QByteArray &content_type, const QByteArray &body,
                                      int timeout_seconds)
{
    static const std::atomic_bool never {false};
    HttpHeaders sent = headers;
    sent.append({"Content-Type", content_type});
    Hop hop = perform({wire_url(url, m_loopback_port), m_loopback_port, m_id, m_policy}, sent,
                      static_cast<long>(std::max(1, timeout_seconds)) * 1000, never, &body);
    return {static_cast<int>(hop.status), hop.content_type, std::move(hop.body)};
}
