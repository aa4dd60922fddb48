#include "privacy/page_recheck.h"

#include "config.h"
#include "web/curl_http_client.h"

#include <QMetaObject>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The failures after which a host's other pages are not asked for.
bool is_transport_failure(HttpFailure kind)
{
    return kind == HttpFailure::NameNotResolved || kind == HttpFailure::ConnectionFailed
        || kind == HttpFailure::TlsFailure || kind == HttpFailure::TimedOut;
}

QString host_of(const QString &url)
{
    return QUrl(url).host().toLower();
}

// What a host's first failing page says for its other pages: a transport failure, or a 429.
struct HostVerdict
{
    std::optional<HttpFailure> failure;
    std::optional<HttpResponse> rate_limit;

    bool given() const { return failure || rate_limit; }
    RemovalVerification apply(const PageRecheck::Page &page, const QDate &today) const
    {
        if (failure)
            return RemovalVerification::of_failure(page.url, HttpError("", *failure), today);
        return RemovalVerification::of_response(page.url, *rate_limit, page.forms, today);
    }
};

} // namespace

PageRecheck::PageRecheck(Transport transport, QObject *parent)
    : QObject(parent), m_transport(std::move(transport))
{
    if (!m_transport.http)
        m_transport.http = std::make_shared<CurlHttpClient>();
    m_pool.setMaxThreadCount(SCAN_POOL_THREADS);
}

PageRecheck::~PageRecheck()
{
    m_cancel = true;
    m_pool.waitForDone();
}

void PageRecheck::check(const QList<Page> &pages, const QDate &today)
{
    QList<Run> runs;
    for (const Page &page : pages) {
        const QString host = host_of(page.url);
        auto run = std::find_if(runs.begin(), runs.end(),
                                [&host](const Run &queued) { return queued.host == host; });
        if (run == runs.end())
            run = runs.insert(runs.end(), Run {host, {}, today});
        run->pages.append(page);
        m_unreported_urls.append(page.url);
    }
    m_waiting.append(runs);
    start_runs();
}

bool PageRecheck::is_checking(const QString &url) const
{
    return m_unreported_urls.contains(url);
}

void PageRecheck::start_runs()
{
    for (auto run = m_waiting.begin(); run != m_waiting.end();) {
        if (m_busy_hosts.contains(run->host)) {
            ++run;
            continue;
        }
        m_busy_hosts.insert(run->host);
        m_pool.start([this, started = std::move(*run)] { read_run(started); });
        run = m_waiting.erase(run);
    }
}

// On a pool thread: reads the run's pages one after the other and posts each outcome, then
// the run's end, to the owner's thread.
void PageRecheck::read_run(const Run &run)
{
    HostVerdict verdict;
    for (const Page &page : run.pages) {
        if (m_cancel)
            return;
        std::optional<RemovalVerification> verification;
        if (verdict.given()) {
            verification = verdict.apply(page, run.today);
        } else {
            try {
                const HttpResponse response = m_transport.http->get(
                    page.url, m_transport.headers, m_transport.timeout_seconds, m_cancel);
                if (response.status == 429)
                    verdict.rate_limit = response;
                verification
                    = RemovalVerification::of_response(page.url, response, page.forms, run.today);
            } catch (const HttpError &error) {
                if (is_transport_failure(error.kind()))
                    verdict.failure = error.kind();
                verification = RemovalVerification::of_failure(page.url, error, run.today);
            } catch (const std::exception &) {
                verification = RemovalVerification::of_failure(
                    page.url, HttpError("", HttpFailure::Other), run.today);
            }
        }
        if (m_cancel)
            return;
        QMetaObject::invokeMethod(
            this, [this, done = *verification] { report(done); }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        this, [this, host = run.host] { end_run(host); }, Qt::QueuedConnection);
}

void PageRecheck::report(const RemovalVerification &verification)
{
    m_unreported_urls.removeOne(verification.url());
    Q_EMIT verified(verification);
    if (m_unreported_urls.isEmpty())
        Q_EMIT idle();
}

void PageRecheck::end_run(const QString &host)
{
    m_busy_hosts.remove(host);
    start_runs();
}
