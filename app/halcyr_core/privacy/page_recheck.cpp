#include "privacy/page_recheck.h"

#include "config.h"
#include "contacts/html_document.h"
#include "web/curl_http_client.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRunnable>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// The pool hands each run to its thread, and the runs' outcomes come back as posted events,
// through Qt's internal locks, which ThreadSanitizer cannot see when Qt itself is not
// instrumented; these mark each hand-off for it.
#if defined(__SANITIZE_THREAD__)
char handoff;
void hand_off()
{
    __tsan_release(&handoff);
}
void take_over()
{
    __tsan_acquire(&handoff);
}
#else
void hand_off() { }
void take_over() { }
#endif

// A call posted from a pool thread. It is written whole before the hand-off that publishes
// it, which an event posted through Qt's own queue (with a functor made inside it) is not.
class HandedCall : public QEvent
{
public:
    static QEvent::Type type_of_call()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    explicit HandedCall(std::function<void()> call)
        : QEvent(type_of_call()), m_call(std::move(call))
    {
    }
    ~HandedCall() override { take_over(); }

    void run()
    {
        take_over();
        m_call();
    }

private:
    std::function<void()> m_call;
};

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

// Dates `record` through the chosen service, if any, noting the token's time or the reason.
void stamp(const TimestampChoice *choice, ArchivedRecord &record)
{
    const std::shared_ptr<const TimestampService> service = choice ? choice->current() : nullptr;
    if (!service)
        return;
    try {
        record.stamp = service->stamp(record);
    } catch (const std::exception &error) {
        record.stamp_refusal = QString::fromUtf8(error.what());
    }
}

} // namespace

const HttpHeaders PageRecheck::BROWSER_HEADERS = {
    {"User-Agent",
     "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/124.0.0.0 Safari/537.36"},
    {"Accept",
     "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8"},
    {"Accept-Language", "fr-FR,fr;q=0.9,en-US;q=0.8,en;q=0.7"},
};

PageRecheck::Page PageRecheck::Page::of(const QString &url, const QList<EvidenceRow> &evidence,
                                        const UserIdentity &identity)
{
    qsizetype longest = 0;
    for (const EvidenceRow &row : evidence)
        longest = std::max(longest, row.text_length);
    return {url, RemovalVerification::forms_for(evidence, identity), longest};
}

// One run on a pool thread; what it carries is handed to that thread once built.
class PageRecheck::RunTask : public QRunnable
{
public:
    RunTask(PageRecheck &owner, Run run) : m_owner(owner), m_run(std::move(run)) { hand_off(); }

    void run() override
    {
        take_over();
        m_owner.read_run(m_run);
        hand_off();
    }

private:
    PageRecheck &m_owner;
    const Run m_run;
};

PageRecheck::PageRecheck(Transport transport, QObject *parent)
    : QObject(parent), m_transport(std::move(transport))
{
    if (!m_transport.http)
        m_transport.http = std::make_shared<CurlHttpClient>();
    m_pool.setMaxThreadCount(SCAN_POOL_THREADS);
    // Built on the owner's thread, before any pool thread parses a page.
    HtmlDocument::init_parser();
}

PageRecheck::~PageRecheck()
{
    m_cancel = true;
    m_pool.waitForDone();
    take_over();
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
        m_pool.start(new RunTask(*this, std::move(*run)));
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
                verification = RemovalVerification::of_response(page.url, response, page.forms,
                                                                run.today, page.text_length);
                if (page.archive)
                    archive(page.url, response);
                if (verification->resolves_request()) {
                    const HttpResponse browser = m_transport.http->get(
                        page.url, BROWSER_HEADERS, m_transport.timeout_seconds, m_cancel);
                    verification = verification->confirmed_by(RemovalVerification::of_response(
                        page.url, browser, page.forms, run.today, page.text_length));
                }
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
        post([this, done = *verification] { report(done); });
    }
    post([this, host = run.host] { end_run(host); });
}

// On a pool thread: keeps a page's answer in the archive when it is one that tells what the
// page shows (read, or gone), and posts the outcome.
void PageRecheck::archive(const QString &url, const HttpResponse &response)
{
    const bool telling = response.status < 400 || response.status == 404 || response.status == 410;
    if (!m_transport.archive || !telling || response.exchange.is_empty())
        return;
    std::function<void()> outcome;
    try {
        ArchivedRecord record = m_transport.archive->append(
            response.final_url.isEmpty() ? url : response.final_url, response.exchange);
        stamp(m_transport.timestamps.get(), record);
        outcome = [this, url, record] { Q_EMIT archived(url, record); };
    } catch (const std::exception &error) {
        outcome = [this, url, reason = QString::fromUtf8(error.what())] {
            Q_EMIT archive_failed(url, reason);
        };
    }
    post(std::move(outcome));
}

void PageRecheck::post(std::function<void()> call)
{
    auto *event = new HandedCall(std::move(call));
    hand_off();
    QCoreApplication::postEvent(this, event);
}

bool PageRecheck::event(QEvent *event)
{
    if (event->type() != HandedCall::type_of_call())
        return QObject::event(event);
    static_cast<HandedCall *>(event)->run();
    return true;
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
