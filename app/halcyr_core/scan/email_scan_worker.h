#pragma once

#include "contacts/contact_scan_result.h"
#include "contacts/crawl_session.h"

#include <QList>
#include <QObject>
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
// small thread pool, and everything is reported through signals. The owner moves the
// worker to its own QThread and connects `run` to the thread's `started` signal; `run`
// blocks that thread until the scan is over. Signals are emitted from that thread only,
// and `finished` is always the last one.
//
// The crawls of the scan share one CrawlSession (engine pacing and suspension). Each result
// page URL adds one engine line to its block, right after its "Pages" line; before the end,
// "Bilan des moteurs" lines sum up which engines could be read.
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
                    int max_urls = 80, int workers = 3, QObject *parent = nullptr);
    ~EmailScanWorker() override;

    // The URLs to scan: distinct, in first-seen order, at most `max_urls`.
    const QStringList urls;
    // Number of pool threads, 1 to MAX_WORKERS.
    const int workers;

    // Asks the scan to stop; safe from any thread, since `run` blocks the worker's own.
    // The scan then stops waiting for results at once, tasks not yet started are skipped,
    // and the crawls under way start no further GET: `run` returns once the GETs in flight
    // have ended (each within the finder's time-out). The contacts already reported stay.
    void stop();

    // No result when the scan was stopped before or during the crawl of the URL.
    UrlScan _scan_one(const QString &url) const;

    // "Temps restant estimé : MM:SS", at least one second, minutes widen past 99.
    static QString fmt_eta(double seconds);
    // Percentage shown after `done` of `total` URLs: 1 to 99 until the last one, then 100.
    static int progress_percent(int done, int total);

public Q_SLOTS:
    void run();

Q_SIGNALS:
    void progress(const QString &line);
    void eta(const QString &text);
    void percent(int value);
    void domain_summary(const QString &domain, int pages, int emails, int phones, int addresses);
    void email_found(const QString &email, const QString &url, const QString &domain);
    void phone_found(const QString &phone, const QString &url, const QString &domain);
    void address_found(const QString &address, const QString &url, const QString &domain);
    void finished(int emails);
    void error(const QString &message);
    // One row of the engine table, each time its figures change: `index` in engine order
    // (SearchEngines: 0 Google ... 9 WebCrawler, 10 Yandex), result-page GETs sent, result
    // pages read, organic links followed, and the short word of the last outcome ("OK",
    // "CAPTCHA", "HTTP 429", ...) or "suspendu". Only engines the scan involved get rows.
    void engine_updated(int index, const QString &engine, int requests, int pages_read,
                        int links_followed, const QString &state);
    // What the scan could read, right before `finished` (not for an empty URL list):
    // `pages_requested` counts every GET attempted (result pages and site pages),
    // `pages_read` those whose page was analysed (a site page answering below 400, a
    // result page whose answer was read), `contacts_found` the e-mail, phone and address
    // signals emitted.
    void scan_tally(int pages_read, int pages_requested, int contacts_found);

protected:
    // Longest silence before a "still running" line; shortened only by tests.
    void set_idle_wait_ms(int ms) { idle_wait_ms = ms; }
    // Shortest time between two requests to one engine host (ENGINE_REQUEST_INTERVAL_MS);
    // shortened only by tests, before `run`.
    void set_engine_interval(std::chrono::milliseconds interval);

private:
    class CompletionQueue;

    UrlScan scan_with(const ContactFinder &finder, CrawlSession &session, const QString &url) const;
    void scan_all(const QElapsedTimer &clock, int &total_emails);
    int report(const UrlScan &scan, int done, int total);
    void report_engine_line(const ResultPageVisit &visit);
    void report_engine_changes();
    void report_engine_summary();
    std::shared_ptr<CrawlSession> new_session(std::chrono::milliseconds interval) const;

    const std::shared_ptr<const ContactFinder> contact_finder;
    // Read by the pool's crawls: set by stop() and by a failure that ends the scan.
    std::atomic_bool _stop {false};
    std::atomic_bool m_stop_requested {false};
    int idle_wait_ms = IDLE_WAIT_MS;
    const std::shared_ptr<CompletionQueue> completions;
    std::shared_ptr<CrawlSession> m_session;
    QList<CrawlSession::EngineTally> m_reported_engines;
    int m_contacts_reported = 0;
};
