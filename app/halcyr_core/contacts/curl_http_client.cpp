#include "contacts/curl_http_client.h"

#include "contacts/http_body_decoder.h"

#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>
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

// The easy handle of the calling thread. Between GETs it keeps its connections open (curl
// reuses them per host name), so the pages of one site share one kept-alive connection.
class ThreadHandle
{
public:
    ThreadHandle() = default;
    ThreadHandle(const ThreadHandle &) = delete;
    ThreadHandle &operator=(const ThreadHandle &) = delete;
    ~ThreadHandle()
    {
        if (m_handle)
            curl_easy_cleanup(m_handle);
    }

    CURL *get()
    {
        if (!m_handle)
            m_handle = curl_easy_init();
        if (!m_handle)
            throw HttpError("curl_easy_init a échoué");
        return m_handle;
    }

private:
    CURL *m_handle = nullptr;
};

CURL *thread_handle()
{
    static thread_local ThreadHandle handle;
    return handle.get();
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
};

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

// Leaves the handle without pointers to this call's buffers, keeping its connections.
struct ResetOnExit
{
    CURL *handle;
    ~ResetOnExit() { curl_easy_reset(handle); }
};

struct Hop
{
    long status = 0;
    QByteArray body;
    QByteArray content_type;
    QByteArray location; // absolute redirect target, empty when the response is no redirect
};

Hop perform(const QByteArray &target, const HttpHeaders &headers, quint16 loopback_port,
            long timeout_ms)
{
    CURL *handle = thread_handle();
    ResetOnExit reset {handle};

    Slist header_lines;
    for (const auto &[name, value] : headers)
        header_lines.append(value.isEmpty() ? name + ';' : name + ": " + value);
    Slist connect_to;
    if (loopback_port != 0)
        connect_to.append("::127.0.0.1:" + QByteArray::number(loopback_port));

    Transfer transfer;
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_URL, target.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_lines.items);
    if (connect_to.items)
        curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to.items);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);

    const CURLcode code = curl_easy_perform(handle);
    if (transfer.too_large)
        throw HttpError(QStringLiteral("réponse trop volumineuse (plus de %1 Mo)")
                            .arg(CurlHttpClient::MAX_BODY_BYTES / (1024 * 1024))
                            .toStdString());
    if (code != CURLE_OK)
        throw HttpError(error_text[0] != '\0' ? error_text : curl_easy_strerror(code));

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
    hop.body = std::move(transfer.body);
    return hop;
}

} // namespace

// curl's global set-up runs once, from the thread that builds the first client (the main
// thread in practice), before any GET.
CurlHttpClient::CurlHttpClient()
{
    ensure_curl_initialised();
}

CurlHttpClient::CurlHttpClient(quint16 loopback_port) : m_loopback_port(loopback_port)
{
    ensure_curl_initialised();
}

std::shared_ptr<CurlHttpClient> CurlHttpClient::loopback(quint16 port)
{
    return std::shared_ptr<CurlHttpClient>(new CurlHttpClient(port));
}

HttpResponse CurlHttpClient::get(const QString &url, const HttpHeaders &headers,
                                 int timeout_seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(1, timeout_seconds));
    QString current = url;
    for (int redirects = 0;; ++redirects) {
        const QByteArray target = wire_url(current, m_loopback_port);
        const auto remaining
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0)
            throw HttpError(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
        Hop hop = perform(target, headers, m_loopback_port, static_cast<long>(remaining.count()));
        if (hop.location.isEmpty())
            return {static_cast<int>(hop.status), decode_http_body(hop.body, hop.content_type)};
        if (redirects == MAX_REDIRECTS)
            throw HttpError(QStringLiteral("trop de redirections (plus de %1)")
                                .arg(MAX_REDIRECTS)
                                .toStdString());
        current = QString::fromUtf8(hop.location);
    }
}
