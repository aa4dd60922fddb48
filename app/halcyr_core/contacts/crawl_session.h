#pragma once

#include "config.h"
#include "contacts/contact_scan_result.h"
#include "contacts/result_page_outcome.h"
#include "exposure/term_forms.h"
#include "sources/api_sources.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// What the crawls of one scan share, across the threads that run them:
// - pacing: at most one request in flight per search-engine host, and at least the engine
//   interval between the starts of two requests to one host;
// - suspension: an engine whose result page gave a CAPTCHA, a rate limit or a refusal gets no
//   further request for the rest of the scan;
// - tallies of the engines (in SearchEngines order, then the API sources in ApiSource::ids()
//   order) and of all the pages requested and read;
// - the API sources of the scan, whose rows are read as result pages;
// - the result of each site crawled, so that a site linked from several result pages is
//   crawled once per scan, and of each linked page read, so that it is read once per scan;
// - the search term's forms, which every page read is matched against (none for a scan of
//   site URLs without a term).
// Thread-safe. `on_change`, when given, is called after every change of an engine's tally,
// outside the session's lock, on the thread of the crawl that made it.
class CrawlSession
{
public:
    using Clock = std::chrono::steady_clock;

    struct EngineTally
    {
        int requests = 0; // result-page GETs sent
        int pages_read = 0; // result pages whose answer was read (ResultPageOutcome::is_read)
        int links_followed = 0; // organic links crawled
        int skipped = 0; // result pages not requested, the engine being suspended
        std::optional<ResultPageOutcome> last; // outcome of the last result page
        std::optional<ResultPageOutcome> suspended_by;
        // Result pages turned away: CAPTCHA, JavaScript, consent, refused or rate-limited.
        int blocked = 0;
        // Requests an API source said remain, as its last answer said.
        std::optional<int> remaining;

        bool involved() const { return requests > 0 || skipped > 0; }
        // The short word of the last outcome, or "suspendu".
        QString state() const;
        bool operator==(const EngineTally &other) const;
    };

    struct PageTally
    {
        int requested = 0; // every GET sent: result pages and site pages
        int read = 0; // GETs whose page was analysed: status below 400, or a read result page
    };

    // Why a result-page request may not go out.
    enum class Turn { Granted, Suspended, Cancelled };

    // The right to send one result-page request to an engine host, held from begin_request
    // until `end` or destruction.
    class RequestTurn
    {
    public:
        RequestTurn(RequestTurn &&other) noexcept;
        RequestTurn(const RequestTurn &) = delete;
        RequestTurn &operator=(const RequestTurn &) = delete;
        RequestTurn &operator=(RequestTurn &&) = delete;
        // A granted turn never ended records the page as unreachable (HttpFailure::Other).
        ~RequestTurn();

        Turn kind() const { return m_kind; }
        // Records the outcome of the result page (suspending its engine when it says so)
        // and releases the host. Only for a granted turn, once.
        void end(const ResultPageOutcome &outcome, std::optional<int> remaining = std::nullopt);
        // Releases the host without recording anything, its next request to start no
        // earlier than `wait` from now: the request is to be sent again. Only for a granted
        // turn, once.
        void retry_after(std::chrono::seconds wait);

    private:
        friend class CrawlSession;
        RequestTurn(CrawlSession *session, int engine, QString host, Turn kind);

        CrawlSession *m_session; // null once ended, or when not granted
        int m_engine;
        QString m_host;
        Turn m_kind;
    };

    explicit CrawlSession(std::chrono::milliseconds engine_interval
                          = std::chrono::milliseconds(ENGINE_REQUEST_INTERVAL_MS),
                          std::function<void()> on_change = {},
                          std::shared_ptr<const TermForms> term = {},
                          std::shared_ptr<const ApiSources> sources = {},
                          QSet<QString> pages_with_evidence = {});

    // The index of an API source's tally, after the engines'.
    static int source_index(ApiSource::Id id);
    // The engine's or API source's name of a tally index.
    static QString tally_name(int index);
    // The API source whose row the URL is; null for any other URL, or without sources.
    const ApiSource *source_of(const QString &url) const;
    // The next request to `host` starts no earlier than `wait` from now.
    void hold_host(const QString &host, std::chrono::seconds wait);

    // The forms the pages are matched against; null without a term.
    const TermForms *term() const { return m_term.get(); }
    // Whether the page showed the term before: its answer is kept even without it.
    bool keeps_answer(const QString &page) const { return m_pages_with_evidence.contains(page); }

    // Waits until a request to `host` of engine `engine` may start, and then holds the host
    // for the returned turn. Gives Suspended (and counts the page as skipped) at once, or as
    // soon as it happens while waiting, when the engine is suspended, and Cancelled when
    // `cancelled` becomes true while waiting; neither holds the host.
    RequestTurn begin_request(int engine, const QString &host, const std::atomic_bool &cancelled);

    // The result of the site `site` ("{scheme}://{network location}"): the one `crawl` gave
    // on its first call for this site in the session, computed once. A call made while
    // another thread crawls the site waits for that result, or gives an empty result with
    // the site's domain once `cancelled` is true. A crawl that throws, or that ends once
    // `cancelled` is true, keeps nothing: the next call for the site crawls it again.
    ContactScanResult site_result(const QString &site, const QString &domain,
                                  const std::atomic_bool &cancelled,
                                  const std::function<ContactScanResult()> &crawl);
    // The same for one page a result page links to, by its URL, apart from its site's.
    ContactScanResult page_result(const QString &url, const QString &domain,
                                  const std::atomic_bool &cancelled,
                                  const std::function<ContactScanResult()> &crawl);

    void note_link_followed(int engine);
    void note_page(bool read);

    std::optional<ResultPageOutcome> suspension(int engine) const;
    QList<EngineTally> engines() const; // one per SearchEngines entry
    PageTally pages() const;

private:
    struct Host
    {
        bool busy = false;
        Clock::time_point next_start {};
    };

    using Results = QMap<QString, std::optional<ContactScanResult>>;

    ContactScanResult once(Results &results, const QString &key, const QString &domain,
                           const std::atomic_bool &cancelled,
                           const std::function<ContactScanResult()> &crawl);
    void end_request(int engine, const QString &host, const ResultPageOutcome &outcome,
                     std::optional<int> remaining);
    void release_for_retry(const QString &host, std::chrono::seconds wait);
    void changed();

    const std::chrono::milliseconds m_engine_interval;
    const std::function<void()> m_on_change;
    const std::shared_ptr<const TermForms> m_term;
    const std::shared_ptr<const ApiSources> m_sources;
    const QSet<QString> m_pages_with_evidence;
    mutable std::mutex m_mutex;
    std::condition_variable m_host_freed;
    QMap<QString, Host> m_hosts;
    std::condition_variable m_site_done;
    // Crawled sites and linked pages; an empty optional while its first crawl runs.
    Results m_sites;
    Results m_linked_pages;
    QList<EngineTally> m_engines;
    PageTally m_pages;
};
