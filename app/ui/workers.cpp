#include "ui/workers.h"

#include "contacts/contact_finder.h"

#include <QElapsedTimer>
#include <QList>
#include <QRunnable>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

const QString SCAN_DONE = QStringLiteral("Recherche terminée");
const QString SCAN_FAILED = QStringLiteral("Erreur scan");

// QThreadPool hands each task to its thread through Qt's internal locks, which ThreadSanitizer
// cannot see when Qt itself is not instrumented; these mark that hand-off for it.
#if defined(__SANITIZE_THREAD__)
char task_handoff;
void thread_checker_release()
{
    __tsan_release(&task_handoff);
}
void thread_checker_acquire()
{
    __tsan_acquire(&task_handoff);
}
#else
void thread_checker_release() { }
void thread_checker_acquire() { }
#endif

// A pool task that tells ThreadSanitizer about its hand-off from the submitting thread.
template<typename Callable>
class PoolTask : public QRunnable
{
public:
    explicit PoolTask(Callable callable) : callable(std::move(callable))
    {
        thread_checker_release();
    }

    void run() override
    {
        thread_checker_acquire();
        callable();
    }

private:
    Callable callable;
};

double elapsed_seconds(const QElapsedTimer &clock)
{
    return std::max(0.1, clock.nsecsElapsed() / 1e9);
}

QStringList distinct_first(const QStringList &urls, int max_urls)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &url : urls) {
        if (kept.size() >= max_urls)
            break;
        if (!seen.contains(url)) {
            seen.insert(url);
            kept.append(url);
        }
    }
    return kept;
}

} // namespace

// Pool tasks push their outcome here; the scan loop takes whatever has completed.
// Standard-library locking, which thread checkers see through (unlike QMutex paired with
// QWaitCondition).
class EmailScanWorker::CompletionQueue
{
public:
    struct Completion
    {
        UrlScan scan;
        std::exception_ptr failure;
    };

    void push(Completion completion)
    {
        {
            const std::lock_guard lock(mutex);
            items.append(std::move(completion));
        }
        ready.notify_all();
    }

    // Ends the current and every later wait at once.
    void interrupt()
    {
        {
            const std::lock_guard lock(mutex);
            interrupted = true;
        }
        ready.notify_all();
    }

    // Everything completed so far, waiting up to `wait_ms` for the first one unless the
    // queue is interrupted.
    QList<Completion> take(int wait_ms)
    {
        std::unique_lock lock(mutex);
        ready.wait_for(lock, std::chrono::milliseconds(wait_ms),
                       [this] { return !items.isEmpty() || interrupted; });
        return std::exchange(items, {});
    }

private:
    std::mutex mutex;
    std::condition_variable ready;
    QList<Completion> items;
    bool interrupted = false;
};

EmailScanWorker::EmailScanWorker(const QStringList &urls, const ContactFinder &contact_finder,
                                 int max_urls, int workers, QObject *parent)
    : QObject(parent),
      urls(distinct_first(urls, max_urls)),
      workers(std::clamp(workers, 1, MAX_WORKERS)),
      contact_finder(contact_finder),
      completions(std::make_unique<CompletionQueue>())
{
}

EmailScanWorker::~EmailScanWorker() = default;

void EmailScanWorker::stop()
{
    _stop = true;
    completions->interrupt();
}

EmailScanWorker::UrlScan EmailScanWorker::_scan_one(const QString &url) const
{
    if (_stop)
        return {url, std::nullopt};
    ContactScanResult result = contact_finder.find(url, _stop);
    // A crawl cut short by the stop holds only part of its pages.
    if (_stop)
        return {url, std::nullopt};
    return {url, std::move(result)};
}

QString EmailScanWorker::fmt_eta(double seconds)
{
    const long long s = std::max(1LL, static_cast<long long>(std::trunc(seconds)));
    return QStringLiteral("Temps restant estimé : %1:%2")
        .arg(s / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

int EmailScanWorker::progress_percent(int done, int total)
{
    if (total <= 0)
        return 100;
    const int cap = done < total ? 99 : 100;
    const int p = static_cast<int>(static_cast<double>(done) / total * 100.0);
    return std::max(1, std::min(cap, p));
}

void EmailScanWorker::run()
{
    QElapsedTimer clock;
    clock.start();
    int total_emails = 0;
    const int total = urls.size();

    if (total > 0) {
        Q_EMIT progress(QStringLiteral("🚀 Scan approfondi activé : %1 sources maximum, %2 analyses "
                                       "simultanées.")
                            .arg(total)
                            .arg(workers));
        Q_EMIT progress(QStringLiteral("ℹ️ Progression garantie : aucun silence de plus de 5 "
                                       "secondes pendant la recherche."));
        Q_EMIT percent(1);
        Q_EMIT eta(QStringLiteral("Temps restant estimé : calcul..."));
        try {
            scan_all(clock, total_emails);
        } catch (const std::exception &failure) {
            Q_EMIT error(QString::fromUtf8(failure.what()));
            Q_EMIT eta(SCAN_FAILED);
            Q_EMIT finished(total_emails);
            return;
        } catch (...) {
            Q_EMIT error(QStringLiteral("Erreur inconnue pendant le scan."));
            Q_EMIT eta(SCAN_FAILED);
            Q_EMIT finished(total_emails);
            return;
        }
    }

    Q_EMIT percent(100);
    Q_EMIT eta(SCAN_DONE);
    Q_EMIT finished(total_emails);
}

void EmailScanWorker::scan_all(const QElapsedTimer &clock, int &total_emails)
{
    const int total = urls.size();
    CompletionQueue &queue = *completions;
    // On every way out of this function, including a failure thrown by a task, the pool's
    // destructor waits for every submitted task.
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    for (const QString &url : urls) {
        pool.start(new PoolTask([this, url, &queue] {
            try {
                queue.push({_scan_one(url), nullptr});
            } catch (...) {
                queue.push({{url, std::nullopt}, std::current_exception()});
            }
        }));
    }

    int pending = total;
    int done = 0;
    while (pending > 0) {
        if (_stop) {
            Q_EMIT progress(QStringLiteral("⛔ Scan arrêté."));
            break;
        }
        const QList<CompletionQueue::Completion> completed = queue.take(idle_wait_ms);
        pending -= completed.size();
        if (completed.isEmpty() && _stop)
            continue;
        if (completed.isEmpty()) {
            const double remaining
                = elapsed_seconds(clock) / std::max(1, done) * std::max(1, total - done);
            Q_EMIT eta(fmt_eta(remaining));
            Q_EMIT progress(QStringLiteral("⏳ Recherche toujours active — %1/%2 sources traitées.")
                                .arg(done)
                                .arg(total));
            continue;
        }
        for (const CompletionQueue::Completion &completion : completed) {
            if (completion.failure)
                std::rethrow_exception(completion.failure);
            ++done;
            const double remaining
                = elapsed_seconds(clock) / std::max(1, done) * std::max(0, total - done);
            Q_EMIT percent(progress_percent(done, total));
            Q_EMIT eta(done < total ? fmt_eta(remaining) : SCAN_DONE);
            total_emails += report(completion.scan, done, total);
        }
    }
    pool.waitForDone();
}

int EmailScanWorker::report(const UrlScan &scan, int done, int total)
{
    const auto &[url, result] = scan;
    if (!result || result->is_empty()) {
        Q_EMIT progress(
            QStringLiteral("🔎 Analyse %1/%2 — aucune réponse exploitable.").arg(done).arg(total));
        return 0;
    }

    const QString &domain = result->domain;
    const int pages = result->pages_checked.size();
    const int emails = result->found.size();
    const int phones = result->phones.size();
    const int addresses = result->addresses.size();

    Q_EMIT progress(QString(28, QChar(0x2500)));
    Q_EMIT progress(QStringLiteral("🟢 Analyse %1/%2 — %3").arg(done).arg(total).arg(domain));
    Q_EMIT progress(QStringLiteral("   Pages : %1 | Emails : %2 | Téléphones : %3 | Adresses : %4")
                        .arg(pages)
                        .arg(emails)
                        .arg(phones)
                        .arg(addresses));
    Q_EMIT domain_summary(domain, pages, emails, phones, addresses);

    for (const QString &email : result->found)
        Q_EMIT email_found(email, url, domain);
    for (const QString &phone : result->phones)
        Q_EMIT phone_found(phone, url, domain);
    for (const QString &address : result->addresses)
        Q_EMIT address_found(address, url, domain);

    if (emails == 0 && phones == 0 && addresses == 0)
        Q_EMIT progress(QStringLiteral("   Aucun contact fiable extrait pour ce domaine."));
    return emails;
}
