#pragma once

#include "contacts/contact_scan_result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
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
class EmailScanWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr int MAX_WORKERS = 4;
    static constexpr int IDLE_WAIT_MS = 5000;

    // (url, result); no result when the task was skipped because the scan was stopped.
    using UrlScan = std::pair<QString, std::optional<ContactScanResult>>;

    // `contact_finder` is not owned: it must outlive the scan, and is called from
    // several pool threads at once.
    EmailScanWorker(const QStringList &urls, const ContactFinder &contact_finder, int max_urls = 80,
                    int workers = 3, QObject *parent = nullptr);
    ~EmailScanWorker() override;

    // The URLs to scan: distinct, in first-seen order, at most `max_urls`.
    const QStringList urls;
    // Number of pool threads, 1 to MAX_WORKERS.
    const int workers;

    // Asks the scan to stop; safe from any thread, since `run` blocks the worker's own.
    // The scan then stops waiting for results at once, tasks not yet started are skipped,
    // and the crawls under way start no further GET: `run` returns once the GETs in flight
    // have ended (each within the finder's time-out).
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

protected:
    // Longest silence before a "still running" line; shortened only by tests.
    void set_idle_wait_ms(int ms) { idle_wait_ms = ms; }

private:
    class CompletionQueue;

    void scan_all(const QElapsedTimer &clock, int &total_emails);
    int report(const UrlScan &scan, int done, int total);

    const ContactFinder &contact_finder;
    std::atomic_bool _stop {false};
    int idle_wait_ms = IDLE_WAIT_MS;
    const std::unique_ptr<CompletionQueue> completions;
};
