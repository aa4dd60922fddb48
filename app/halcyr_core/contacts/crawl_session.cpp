#include "contacts/crawl_session.h"

#include "contacts/search_engines.h"

#include <algorithm>
#include <utility>

namespace {

// How often a wait for an engine host looks at the cancellation flag.
constexpr std::chrono::milliseconds CANCEL_POLL {25};

} // namespace

QString CrawlSession::EngineTally::state() const
{
    if (suspended_by)
        return QStringLiteral("suspendu");
    return last ? last->short_word() : QString();
}

bool CrawlSession::EngineTally::operator==(const EngineTally &other) const
{
    return requests == other.requests && pages_read == other.pages_read
        && links_followed == other.links_followed && skipped == other.skipped
        && state() == other.state() && remaining == other.remaining;
}

CrawlSession::CrawlSession(std::chrono::milliseconds engine_interval,
                           std::function<void()> on_change, std::shared_ptr<const TermForms> term,
                           std::shared_ptr<const ApiSources> sources,
                           QSet<QString> pages_with_evidence)
    : m_engine_interval(engine_interval),
      m_on_change(std::move(on_change)),
      m_term(std::move(term)),
      m_sources(std::move(sources)),
      m_pages_with_evidence(std::move(pages_with_evidence)),
      m_engines(SearchEngines::all().size() + ApiSource::COUNT)
{
}

int CrawlSession::source_index(ApiSource::Id id)
{
    return static_cast<int>(SearchEngines::all().size() + ApiSource::ids().indexOf(id));
}

QString CrawlSession::tally_name(int index)
{
    const qsizetype engines = SearchEngines::all().size();
    if (index < engines)
        return SearchEngines::all().at(index).name;
    return ApiSource::name_of(ApiSource::ids().at(index - engines));
}

const ApiSource *CrawlSession::source_of(const QString &url) const
{
    return m_sources ? m_sources->serving(url) : nullptr;
}

void CrawlSession::hold_host(const QString &host, std::chrono::seconds wait)
{
    const std::lock_guard lock(m_mutex);
    Host &slot = m_hosts[host];
    slot.next_start = std::max(slot.next_start, Clock::now() + wait);
}

CrawlSession::RequestTurn::RequestTurn(CrawlSession *session, int engine, QString host, Turn kind)
    : m_session(kind == Turn::Granted ? session : nullptr),
      m_engine(engine),
      m_host(std::move(host)),
      m_kind(kind)
{
}

CrawlSession::RequestTurn::RequestTurn(RequestTurn &&other) noexcept
    : m_session(std::exchange(other.m_session, nullptr)),
      m_engine(other.m_engine),
      m_host(std::move(other.m_host)),
      m_kind(other.m_kind)
{
}

CrawlSession::RequestTurn::~RequestTurn()
{
    if (m_session)
        end(ResultPageOutcome::unreachable(HttpFailure::Other));
}

void CrawlSession::RequestTurn::end(const ResultPageOutcome &outcome, std::optional<int> remaining)
{
    CrawlSession *session = std::exchange(m_session, nullptr);
    if (session)
        session->end_request(m_engine, m_host, outcome, remaining);
}

void CrawlSession::RequestTurn::retry_after(std::chrono::seconds wait)
{
    CrawlSession *session = std::exchange(m_session, nullptr);
    if (session)
        session->release_for_retry(m_host, wait);
}

CrawlSession::RequestTurn CrawlSession::begin_request(int engine, const QString &host,
                                                      const std::atomic_bool &cancelled)
{
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_engines[engine].suspended_by) {
                ++m_engines[engine].skipped;
                break;
            }
            if (cancelled)
                return RequestTurn(this, engine, host, Turn::Cancelled);
            Host &slot = m_hosts[host];
            const Clock::time_point now = Clock::now();
            if (!slot.busy && now >= slot.next_start) {
                slot.busy = true;
                slot.next_start = now + m_engine_interval;
                return RequestTurn(this, engine, host, Turn::Granted);
            }
            const Clock::time_point poll = now + CANCEL_POLL;
            m_host_freed.wait_until(lock, slot.busy ? poll : std::min(poll, slot.next_start));
        }
    }
    changed();
    return RequestTurn(this, engine, host, Turn::Suspended);
}

ContactScanResult CrawlSession::site_result(const QString &site, const QString &domain,
                                            const std::atomic_bool &cancelled,
                                            const std::function<ContactScanResult()> &crawl)
{
    return once(m_sites, site, domain, cancelled, crawl);
}

ContactScanResult CrawlSession::page_result(const QString &url, const QString &domain,
                                            const std::atomic_bool &cancelled,
                                            const std::function<ContactScanResult()> &crawl)
{
    return once(m_linked_pages, url, domain, cancelled, crawl);
}

ContactScanResult CrawlSession::once(Results &results, const QString &key, const QString &domain,
                                     const std::atomic_bool &cancelled,
                                     const std::function<ContactScanResult()> &crawl)
{
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            const auto known = results.constFind(key);
            if (known == results.constEnd())
                break;
            if (known->has_value())
                return **known;
            if (cancelled) {
                ContactScanResult nothing;
                nothing.domain = domain;
                return nothing;
            }
            m_site_done.wait_for(lock, CANCEL_POLL);
        }
        results.insert(key, std::nullopt);
    }
    // Whatever way the crawl ends, the key is released for the threads waiting for it.
    struct Publish
    {
        CrawlSession &session;
        Results &results;
        const QString &key;
        std::optional<ContactScanResult> result;
        ~Publish()
        {
            {
                const std::lock_guard lock(session.m_mutex);
                if (result)
                    results[key] = std::move(result);
                else
                    results.remove(key);
            }
            session.m_site_done.notify_all();
        }
    } publish {*this, results, key, std::nullopt};
    ContactScanResult result = crawl();
    if (!cancelled)
        publish.result = result;
    return result;
}

void CrawlSession::release_for_retry(const QString &host, std::chrono::seconds wait)
{
    {
        const std::lock_guard lock(m_mutex);
        Host &slot = m_hosts[host];
        slot.busy = false;
        slot.next_start = std::max(slot.next_start, Clock::now() + wait);
    }
    m_host_freed.notify_all();
}

void CrawlSession::end_request(int engine, const QString &host, const ResultPageOutcome &outcome,
                               std::optional<int> remaining)
{
    using Kind = ResultPageOutcome::Kind;
    {
        const std::lock_guard lock(m_mutex);
        EngineTally &tally = m_engines[engine];
        ++tally.requests;
        if (outcome.is_read())
            ++tally.pages_read;
        const Kind kind = outcome.kind();
        if (kind == Kind::Captcha || kind == Kind::JavaScript || kind == Kind::Consent
            || kind == Kind::Refused || kind == Kind::RateLimited)
            ++tally.blocked;
        if (remaining)
            tally.remaining = remaining;
        tally.last = outcome;
        if (outcome.suspends_engine() && !tally.suspended_by)
            tally.suspended_by = outcome;
        m_hosts[host].busy = false;
    }
    m_host_freed.notify_all();
    changed();
}

void CrawlSession::note_link_followed(int engine)
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_engines[engine].links_followed;
    }
    changed();
}

void CrawlSession::note_page(bool read)
{
    const std::lock_guard lock(m_mutex);
    ++m_pages.requested;
    if (read)
        ++m_pages.read;
}

std::optional<ResultPageOutcome> CrawlSession::suspension(int engine) const
{
    const std::lock_guard lock(m_mutex);
    return m_engines[engine].suspended_by;
}

QList<CrawlSession::EngineTally> CrawlSession::engines() const
{
    // A list of its own: an implicitly shared one would be detached on one thread while
    // another writes, which thread checkers cannot follow.
    const std::lock_guard lock(m_mutex);
    QList<EngineTally> copy;
    copy.reserve(m_engines.size());
    for (const EngineTally &tally : m_engines)
        copy.append(tally);
    return copy;
}

CrawlSession::PageTally CrawlSession::pages() const
{
    const std::lock_guard lock(m_mutex);
    return m_pages;
}

void CrawlSession::changed()
{
    if (m_on_change)
        m_on_change();
}
