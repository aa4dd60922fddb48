#pragma once

#include "config.h"
#include "contacts/contact_scan_result.h"
#include "contacts/crawl_session.h"
#include "scan/scan_events.h"
#include "scan/scan_outcome.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class ContactFinder;
class QElapsedTimer;

// Runs the contact scan of a list of URLs: every URL goes to the contact finder on a
// small thread pool, and everything is reported through the signals of `events()`. The
// owner moves the worker to its own QThread and connects `run` to the thread's `started`
// signal; `run` blocks that thread until the scan is over. The events are emitted from that
// thread only, and `finished` is always the last one.
//
// A URL whose crawl fails is reported as that URL's error line and the scan goes on; only
// a failure of the scan itself ends it early, with a failed outcome.
//
// The crawls of the scan share one CrawlSession (engine pacing and suspension). Each result
// page URL adds one engine line to its block, right after its "Pages" line; before the end,
// "Bilan des moteurs" lines sum up which engines could be read.
//
// With a search term (set_term), every page read is matched against its forms: a page that
// shows it gets its "🎯" line and `evidence_found` the first time the scan finds it, and the
// scan's last console line (after the engines') tells on how many pages and sites it was
// found, or how many pages were read without it.
class EmailScanWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr int MAX_WORKERS = 4;
    static constexpr int IDLE_WAIT_MS = 5000;

    // (url, result); no result when the task was skipped because the scan was stopped.
    using UrlScan = std::pair<QString, std::optional<ContactScanResult>>;

    // `contact_finder` is shared: every pool task holds it, so it outlives any pool thread.
    // It is called from several pool threads at once.
    EmailScanWorker(const QStringList &urls, std::shared_ptr<const ContactFinder> contact_finder,
                    int max_urls = SCAN_MAX_URLS, int workers = SCAN_POOL_THREADS,
                    QObject *parent = nullptr);
    ~EmailScanWorker() override;

    // What the scan reports, emitted on the worker's thread.
    const ScanEvents &events() const { return m_events; }
    // The URLs to scan: distinct, in first-seen order, at most `max_urls`.
    const QStringList &urls() const { return m_urls; }
    // Number of pool threads, 1 to MAX_WORKERS.
    int workers() const { return m_workers; }

    // The forms of the term the search used; before `run`. Without it, pages are read for
    // contacts only.
    void set_term(std::shared_ptr<const TermForms> term);
    // The API sources whose rows are among the URLs; before `run`.
    void set_sources(std::shared_ptr<const ApiSources> sources);
    // The pages that showed the term before the scan; before `run`, after `set_term`. Their
    // answers without it, or gone, are reported (`answer_kept`).
    void set_pages_with_evidence(QSet<QString> urls);

    // Asks the scan to stop; safe from any thread, since `run` blocks the worker's own.
    // The scan then stops waiting for results at once, tasks not yet started are skipped,
    // and the crawls under way start no further GET: `run` returns once the GETs in flight
    // have ended (each within the finder's time-out). The contacts already reported stay.
    void stop();

    // The crawl of one URL; no result when the scan was stopped before or during it.
    UrlScan scan_one(const QString &url) const;

    // "Temps restant estimé : MM:SS", at least one second, minutes widen past 99.
    static QString fmt_eta(double seconds);
    // Percentage shown after `done` of `total` URLs: 1 to 99 until the last one, then 100.
    static int progress_percent(int done, int total);

public Q_SLOTS:
    void run();

protected:
    // Longest silence before a "still running" line; shortened only by tests.
    void set_idle_wait_ms(int ms) { m_idle_wait_ms = ms; }
    // Shortest time between two requests to one engine host (ENGINE_REQUEST_INTERVAL_MS);
    // shortened only by tests, before `run`.
    void set_engine_interval(std::chrono::milliseconds interval);

private:
    class CompletionQueue;

    UrlScan scan_with(const ContactFinder &finder, CrawlSession &session, const QString &url) const;
    ScanOutcome scan_all(const QElapsedTimer &clock, int &total_emails);
    int report(const UrlScan &scan, int done, int total);
    void report_engine_line(const ResultPageVisit &visit);
    void report_engine_changes();
    void report_engine_summary();
    void report_evidence(const ContactScanResult &result);
    void report_term_balance();
    std::shared_ptr<CrawlSession> new_session() const;

    ScanEvents m_events;
    const QStringList m_urls;
    const int m_workers;
    const std::shared_ptr<const ContactFinder> m_contact_finder;
    // Set by stop() and once the scan loop is left; read by the pool's crawls.
    std::atomic_bool m_stop {false};
    int m_idle_wait_ms = IDLE_WAIT_MS;
    const std::shared_ptr<CompletionQueue> m_completions;
    std::chrono::milliseconds m_engine_interval {ENGINE_REQUEST_INTERVAL_MS};
    std::shared_ptr<const TermForms> m_term;
    std::shared_ptr<const ApiSources> m_sources;
    QSet<QString> m_pages_with_evidence;
    QSet<QString> m_kept_answers_seen;
    std::shared_ptr<CrawlSession> m_session;
    QList<CrawlSession::EngineTally> m_reported_engines;
    // With a term: the pages found showing it, their domains, every page read, and the
    // pages that answered 404 or 410.
    QSet<QString> m_evidence_pages;
    QSet<QString> m_pages_with_own_evidence;
    QSet<QString> m_evidence_domains;
    QSet<QString> m_found_pages;
    QStringList m_pages_read;
    QSet<QString> m_pages_read_seen;
    QStringList m_pages_gone;
    QSet<QString> m_pages_gone_seen;
    // The distinct values reported, each prefixed by its kind's letter.
    QSet<QString> m_contacts_reported;
};
