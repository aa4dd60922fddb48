#include "scan/email_scan_worker.h"

#include "config.h"
#include "contacts/contact_finder.h"
#include "contacts/search_engines.h"
#include "exposure/evidence_texts.h"
#include "text/exception_text.h"
#include "text/format_characters.h"
#include "text/url_domain.h"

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

using Clock = std::chrono::steady_clock;

const QString SCAN_DONE = QStringLiteral("Recherche terminée");
const QString SCAN_FAILED = QStringLiteral("Erreur scan");

QString engine_name(int index)
{
    return CrawlSession::tally_name(index);
}

// The console line of a result page that was requested.
QString outcome_line(const QString &engine, const ResultPageOutcome &outcome)
{
    using Kind = ResultPageOutcome::Kind;
    const QString warning = QStringLiteral("   ⚠ Moteur %1 : %2 — résultats non lus.");
    // A search source's refusal, in its own words.
    if (!outcome.reason().isEmpty())
        return warning.arg(engine, outcome.reason());
    switch (outcome.kind()) {
    case Kind::Results:
        return QStringLiteral("   Moteur %1 : %2 lien(s) exploitable(s).")
            .arg(engine)
            .arg(outcome.links());
    case Kind::Empty:
        return QStringLiteral("   Moteur %1 : aucun résultat pour cette requête.").arg(engine);
    case Kind::Captcha:
        return warning.arg(engine, QStringLiteral("vérification anti-robot (CAPTCHA)"));
    case Kind::RateLimited:
        return warning.arg(engine,
                           QStringLiteral("trop de requêtes (HTTP %1)").arg(outcome.status()));
    case Kind::Refused:
        return warning.arg(engine, QStringLiteral("accès refusé (HTTP %1)").arg(outcome.status()));
    case Kind::Error:
        return warning.arg(engine, QStringLiteral("erreur HTTP %1").arg(outcome.status()));
    case Kind::Consent:
        return warning.arg(engine, QStringLiteral("page de consentement"));
    case Kind::JavaScript:
        return QStringLiteral("   ⚠ Moteur %1 : résultats chargés par JavaScript — illisibles sans "
                              "navigateur.")
            .arg(engine);
    case Kind::Unreachable:
        break;
    }
    return warning.arg(engine, QStringLiteral("injoignable (%1)").arg(describe(outcome.failure())));
}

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
        // Why the crawl of the URL failed, when it did.
        std::optional<QString> failure;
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

    // Ends the current wait (or the next one), with nothing to take.
    void poke()
    {
        {
            const std::lock_guard lock(mutex);
            poked = true;
        }
        ready.notify_all();
    }

    // Everything completed so far, waiting until `deadline` for the first one unless the
    // queue is interrupted or poked.
    QList<Completion> take_until(Clock::time_point deadline)
    {
        std::unique_lock lock(mutex);
        ready.wait_until(lock, deadline,
                         [this] { return !items.isEmpty() || interrupted || poked; });
        poked = false;
        return std::exchange(items, {});
    }

private:
    std::mutex mutex;
    std::condition_variable ready;
    QList<Completion> items;
    bool interrupted = false;
    bool poked = false;
};

EmailScanWorker::EmailScanWorker(const QStringList &urls,
                                 std::shared_ptr<const ContactFinder> contact_finder, int max_urls,
                                 int workers, QObject *parent)
    : QObject(parent),
      m_events(this),
      m_urls(distinct_first(urls, max_urls)),
      m_workers(std::clamp(workers, 1, MAX_WORKERS)),
      m_contact_finder(std::move(contact_finder)),
      m_completions(std::make_shared<CompletionQueue>()),
      m_session(new_session())
{
}

EmailScanWorker::~EmailScanWorker() = default;

std::shared_ptr<CrawlSession> EmailScanWorker::new_session() const
{
    // An engine's figures changed: the scan loop wakes up to report them.
    return std::make_shared<CrawlSession>(
        m_engine_interval, [queue = m_completions] { queue->poke(); }, m_term, m_sources,
        m_pages_with_evidence);
}

void EmailScanWorker::set_sources(std::shared_ptr<const ApiSources> sources)
{
    m_sources = std::move(sources);
    m_session = new_session();
}

void EmailScanWorker::set_engine_interval(std::chrono::milliseconds interval)
{
    m_engine_interval = interval;
    m_session = new_session();
}

void EmailScanWorker::set_term(std::shared_ptr<const TermForms> term)
{
    m_term = std::move(term);
    m_session = new_session();
}

void EmailScanWorker::set_pages_with_evidence(QSet<QString> urls)
{
    m_pages_with_evidence = std::move(urls);
    m_session = new_session();
}

void EmailScanWorker::stop()
{
    m_stop = true;
    m_completions->interrupt();
}

EmailScanWorker::UrlScan EmailScanWorker::scan_one(const QString &url) const
{
    return scan_with(*m_contact_finder, *m_session, url);
}

EmailScanWorker::UrlScan EmailScanWorker::scan_with(const ContactFinder &finder,
                                                    CrawlSession &session, const QString &url) const
{
    if (m_stop)
        return {url, std::nullopt};
    ContactScanResult result = finder.find(url, m_stop, session);
    // A crawl cut short by the stop holds only part of its pages.
    if (m_stop)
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
    const int total = m_urls.size();

    if (total == 0) {
        Q_EMIT m_events.percent(100);
        Q_EMIT m_events.eta(SCAN_DONE);
        Q_EMIT m_events.finished(ScanOutcome::completed(), total_emails);
        return;
    }

    Q_EMIT m_events.progress(QStringLiteral("🚀 Scan approfondi activé : %1 sources maximum, %2 "
                                            "analyses simultanées.")
                                 .arg(total)
                                 .arg(m_workers));
    Q_EMIT m_events.progress(
        QStringLiteral("ℹ️ Progression garantie : aucun silence de plus de 5 "
                       "secondes pendant la recherche."));
    Q_EMIT m_events.percent(1);
    Q_EMIT m_events.eta(QStringLiteral("Temps restant estimé : calcul..."));
    ScanOutcome outcome;
    try {
        outcome = scan_all(clock, total_emails);
    } catch (const std::exception &thrown) {
        outcome = ScanOutcome::failed(QString::fromUtf8(thrown.what()));
    } catch (...) {
        outcome = ScanOutcome::failed(QStringLiteral("Erreur inconnue pendant le scan."));
    }
    report_engine_changes();
    report_engine_summary();
    report_term_balance();
    const CrawlSession::PageTally pages = m_session->pages();
    if (outcome.kind() == ScanOutcome::Kind::Failed) {
        Q_EMIT m_events.eta(SCAN_FAILED);
    } else {
        // A stopped scan keeps the share of its sources it analysed.
        if (outcome.kind() == ScanOutcome::Kind::Completed)
            Q_EMIT m_events.percent(100);
        Q_EMIT m_events.eta(SCAN_DONE);
    }
    Q_EMIT m_events.scan_tally(pages.read, pages.requested,
                               static_cast<int>(m_contacts_reported.size()));
    Q_EMIT m_events.finished(outcome, total_emails);
}

ScanOutcome EmailScanWorker::scan_all(const QElapsedTimer &clock, int &total_emails)
{
    const int total = m_urls.size();
    CompletionQueue &queue = *m_completions;
    // On every way out of this function, including a failure thrown by a task, the pool's
    // destructor waits for every submitted task. Each task holds the finder and the queue,
    // whatever becomes of the worker's owner meanwhile.
    QThreadPool pool;
    pool.setMaxThreadCount(m_workers);
    // Parsing pages gives way to every other thread of normal priority, the window's first:
    // on a machine with few cores it would otherwise delay the GUI thread taking in the
    // contacts it finds.
    pool.setThreadPriority(QThread::IdlePriority);
    // Whatever ends the loop, the crawls still queued or under way start no further GET
    // while the pool waits for them (destroyed before the pool).
    struct StopOnExit
    {
        std::atomic_bool &flag;
        ~StopOnExit() { flag = true; }
    } stop_on_exit {m_stop};
    for (const QString &url : m_urls) {
        pool.start(new PoolTask(
            [this, url, finder = m_contact_finder, session = m_session, queue = m_completions] {
                try {
                    queue->push({scan_with(*finder, *session, url), {}});
                } catch (...) {
                    queue->push({{url, std::nullopt}, exception_text(std::current_exception())});
                }
            }));
    }

    int pending = total;
    int done = 0;
    bool stopped = false;
    Clock::time_point next_idle_line = Clock::now() + std::chrono::milliseconds(m_idle_wait_ms);
    while (pending > 0 && !stopped) {
        if (m_stop) {
            stopped = true;
            break;
        }
        const QList<CompletionQueue::Completion> completed = queue.take_until(next_idle_line);
        report_engine_changes();
        pending -= completed.size();
        if (completed.isEmpty() && (m_stop || Clock::now() < next_idle_line))
            continue;
        if (completed.isEmpty()) {
            next_idle_line = Clock::now() + std::chrono::milliseconds(m_idle_wait_ms);
            const double remaining
                = elapsed_seconds(clock) / std::max(1, done) * std::max(1, total - done);
            Q_EMIT m_events.eta(fmt_eta(remaining));
            Q_EMIT m_events.progress(
                QStringLiteral("⏳ Recherche toujours active — %1/%2 sources traitées.")
                    .arg(done)
                    .arg(total));
            continue;
        }
        for (const CompletionQueue::Completion &completion : completed) {
            // A crawl cut short by the stop, even one that ended before the loop saw the
            // stop, is not a source analysed.
            if (!completion.failure && !completion.scan.second && m_stop) {
                stopped = true;
                continue;
            }
            ++done;
            const double remaining
                = elapsed_seconds(clock) / std::max(1, done) * std::max(0, total - done);
            Q_EMIT m_events.percent(progress_percent(done, total));
            Q_EMIT m_events.eta(done < total ? fmt_eta(remaining) : SCAN_DONE);
            if (completion.failure)
                Q_EMIT m_events.progress(QStringLiteral("   ⚠ Erreur sur %1 : %2")
                                             .arg(completion.scan.first, *completion.failure));
            else
                total_emails += report(completion.scan, done, total);
        }
        next_idle_line = Clock::now() + std::chrono::milliseconds(m_idle_wait_ms);
    }
    if (stopped) {
        Q_EMIT m_events.progress(QStringLiteral("⛔ Scan arrêté."));
        Q_EMIT m_events.progress(
            QStringLiteral("⏹ Scan arrêté : %1/%2 sources analysées.").arg(done).arg(total));
    }
    pool.waitForDone();
    return stopped ? ScanOutcome::stopped(done, total) : ScanOutcome::completed();
}

int EmailScanWorker::report(const UrlScan &scan, int done, int total)
{
    const auto &[url, result] = scan;
    if (!result || result->is_empty()) {
        Q_EMIT m_events.progress(
            QStringLiteral("🔎 Analyse %1/%2 — aucune réponse exploitable.").arg(done).arg(total));
        return 0;
    }

    const QString &domain = result->domain;
    const int pages = result->pages_checked.size();
    const int emails = result->found.size();
    const int phones = result->phones.size();
    const int addresses = result->addresses.size();

    Q_EMIT m_events.progress(QString(28, QChar(0x2500)));
    Q_EMIT m_events.progress(
        QStringLiteral("🟢 Analyse %1/%2 — %3").arg(done).arg(total).arg(domain));
    Q_EMIT m_events.progress(
        QStringLiteral("   Pages : %1 | Emails : %2 | Téléphones : %3 | Adresses : %4")
            .arg(pages)
            .arg(emails)
            .arg(phones)
            .arg(addresses));
    if (result->engine_page)
        report_engine_line(*result->engine_page);
    report_evidence(*result);
    for (const QString &line : result->notices)
        Q_EMIT m_events.progress(line);
    Q_EMIT m_events.domain_summary(domain, pages, emails, phones, addresses);
    for (const FoundPage &page : result->found_pages) {
        if (m_found_pages.contains(page.url))
            continue;
        m_found_pages.insert(page.url);
        Q_EMIT m_events.page_found(page, url);
    }
    for (const auto &[kind, values] :
         {std::pair {'e', &result->found}, std::pair {'p', &result->phones},
          std::pair {'a', &result->addresses}}) {
        for (const QString &value : *values)
            m_contacts_reported.insert(QLatin1Char(kind) + value);
    }

    // Each value goes to the site of the page it was read on.
    const auto where = [&](const QHash<QString, QString> &pages_of, const QString &value) {
        const QString page = pages_of.value(value);
        if (page.isEmpty())
            return std::pair {url, domain};
        return std::pair {page, without_format_characters(contact_domain_from_url(page))};
    };
    for (const QString &email : result->found) {
        const auto [page, site] = where(result->pages_of.emails, email);
        Q_EMIT m_events.email_found(email, page, site);
    }
    for (const QString &phone : result->phones) {
        const auto [page, site] = where(result->pages_of.phones, phone);
        Q_EMIT m_events.phone_found(phone, page, site);
    }
    for (const QString &address : result->addresses) {
        const auto [page, site] = where(result->pages_of.addresses, address);
        Q_EMIT m_events.address_found(address, page, site);
    }

    if (emails == 0 && phones == 0 && addresses == 0)
        Q_EMIT m_events.progress(
            QStringLiteral("   Aucun contact fiable extrait pour ce domaine."));
    return emails;
}

void EmailScanWorker::report_engine_line(const ResultPageVisit &visit)
{
    const QString engine = engine_name(visit.engine);
    if (visit.sent)
        Q_EMIT m_events.progress(outcome_line(engine, visit.outcome));
    else
        Q_EMIT m_events.progress(
            QStringLiteral("   ⏸ Moteur %1 : suspendu pour ce scan (%2) — requête "
                           "non envoyée.")
                .arg(engine, visit.outcome.short_word()));
}

void EmailScanWorker::report_engine_changes()
{
    const QList<CrawlSession::EngineTally> engines = m_session->engines();
    if (m_reported_engines.isEmpty())
        m_reported_engines.resize(engines.size());
    for (int i = 0; i < engines.size(); ++i) {
        const CrawlSession::EngineTally &tally = engines[i];
        if (!tally.involved() || tally == m_reported_engines[i])
            continue;
        m_reported_engines[i] = tally;
        Q_EMIT m_events.engine_updated(i, engine_name(i), tally.requests, tally.pages_read,
                                       tally.links_followed, tally.state());
    }
}

void EmailScanWorker::report_engine_summary()
{
    int involved = 0;
    int read = 0;
    QStringList unread;
    const QList<CrawlSession::EngineTally> engines = m_session->engines();
    for (int i = 0; i < engines.size(); ++i) {
        const CrawlSession::EngineTally &tally = engines[i];
        if (!tally.involved())
            continue;
        ++involved;
        if (tally.pages_read > 0) {
            ++read;
            continue;
        }
        const ResultPageOutcome &cause = tally.suspended_by ? *tally.suspended_by : *tally.last;
        unread.append(QStringLiteral("%1 (%2)").arg(engine_name(i), cause.short_word()));
    }
    if (involved == 0)
        return;
    Q_EMIT m_events.progress(QStringLiteral("Bilan des moteurs : %1 lu(s), %2 non lu(s) sur %3.")
                                 .arg(read)
                                 .arg(unread.size())
                                 .arg(involved));
    if (!unread.isEmpty())
        Q_EMIT m_events.progress(QStringLiteral("   Non lus : ")
                                 + unread.join(QStringLiteral(", ")));
    const int engine_count = static_cast<int>(SearchEngines::all().size());
    for (int i = 0; i < engines.size(); ++i) {
        const CrawlSession::EngineTally &tally = engines[i];
        if (i < engine_count && tally.involved() && tally.pages_read == 0
            && tally.blocked == tally.requests)
            Q_EMIT m_events.progress(
                QStringLiteral("   💡 %1 n'a servi aucune page lisible : une source à clé (⚙ "
                               "Sources) lit le web sans ce blocage.")
                    .arg(engine_name(i)));
    }
    for (int i = engine_count; i < engines.size(); ++i) {
        if (const std::optional<int> remaining = engines[i].remaining)
            Q_EMIT m_events.progress(QStringLiteral("   %1 : %2 requête(s) restante(s).")
                                         .arg(engine_name(i))
                                         .arg(*remaining));
    }
}

void EmailScanWorker::report_evidence(const ContactScanResult &result)
{
    if (!m_term)
        return;
    for (const QString &page : result.pages_read) {
        if (!m_pages_read_seen.contains(page)) {
            m_pages_read_seen.insert(page);
            m_pages_read.append(page);
        }
    }
    for (const QString &page : result.pages_gone) {
        if (!m_pages_gone_seen.contains(page)) {
            m_pages_gone_seen.insert(page);
            m_pages_gone.append(page);
        }
    }
    for (const FoundEvidence &evidence : result.evidence) {
        // A page's own evidence replaces what only an engine's extract showed of it.
        const bool from_page = evidence.seen_in == QLatin1String("page");
        if (m_evidence_pages.contains(evidence.url)
            && (m_pages_with_own_evidence.contains(evidence.url) || !from_page))
            continue;
        m_evidence_pages.insert(evidence.url);
        if (from_page)
            m_pages_with_own_evidence.insert(evidence.url);
        m_evidence_domains.insert(evidence.domain);
        Q_EMIT m_events.progress(
            EvidenceTexts::found_line(evidence.url, EvidenceTexts::found_text(evidence)));
        Q_EMIT m_events.evidence_found(evidence);
    }
    for (const KeptAnswer &answer : result.kept_answers) {
        if (m_kept_answers_seen.contains(answer.url))
            continue;
        m_kept_answers_seen.insert(answer.url);
        Q_EMIT m_events.answer_kept(answer);
    }
}

void EmailScanWorker::report_term_balance()
{
    if (!m_term)
        return;
    const EvidenceCounts found {static_cast<int>(m_evidence_pages.size()),
                                static_cast<int>(m_evidence_domains.size())};
    Q_EMIT m_events.progress(
        EvidenceTexts::scan_balance(found, static_cast<int>(m_pages_read.size())));
    QStringList without;
    for (const QString &page : std::as_const(m_pages_read)) {
        if (!m_evidence_pages.contains(page))
            without.append(page);
    }
    for (const QString &page : std::as_const(m_pages_gone)) {
        if (!m_evidence_pages.contains(page) && !m_pages_read_seen.contains(page))
            without.append(page);
    }
    Q_EMIT m_events.pages_without_term(without);
}
