#pragma once

#include "config.h"
#include "contacts/contact_finder.h"
#include "scan/email_scan_worker.h"
#include "scan/scan_events.h"
#include "scan/scan_outcome.h"

#include <QStringList>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Records every signal of a worker, in emission order, as "signal: arg | arg" lines; the
// engine-table and tally signals only when asked to.
// Direct connections record on the emitting thread, under a standard-library lock, which
// thread checkers see through (Qt's queued delivery is not visible to them when Qt itself
// is not instrumented): reading `finished` thus orders everything the scan did before it.
class ScanRecorder : public QObject
{
public:
    explicit ScanRecorder(EmailScanWorker &worker, bool with_engine_signals = false)
        : ScanRecorder(worker.events(), with_engine_signals)
    {
    }

    explicit ScanRecorder(const ScanEvents &events, bool with_engine_signals = false)
    {
        using W = ScanEvents;
        const auto direct = Qt::DirectConnection;
        connect(
            &events, &W::progress, this, [this](const QString &line) { add("progress", {line}); },
            direct);
        connect(
            &events, &W::eta, this, [this](const QString &text) { add("eta", {text}); }, direct);
        connect(
            &events, &W::percent, this,
            [this](int value) { add("percent", {QString::number(value)}); }, direct);
        connect(
            &events, &W::domain_summary, this,
            [this](const QString &domain, int pages, int emails, int phones, int addresses) {
                add("domain_summary",
                    {domain, QString::number(pages), QString::number(emails),
                     QString::number(phones), QString::number(addresses)});
            },
            direct);
        connect(
            &events, &W::email_found, this,
            [this](const QString &e, const QString &u, const QString &d) {
                add("email_found", {e, u, d});
            },
            direct);
        connect(
            &events, &W::phone_found, this,
            [this](const QString &p, const QString &u, const QString &d) {
                add("phone_found", {p, u, d});
            },
            direct);
        connect(
            &events, &W::address_found, this,
            [this](const QString &a, const QString &u, const QString &d) {
                add("address_found", {a, u, d});
            },
            direct);
        connect(
            &events, &W::evidence_found, this,
            [this](const FoundEvidence &e) {
                add("evidence_found",
                    {e.query, e.url, e.domain, e.kind, e.matched_text, e.page_title});
            },
            direct);
        connect(
            &events, &W::page_found, this,
            [this](const FoundPage &page, const QString &source) {
                add("page_found",
                    {page.url, page.domain, page.title, page.snippet, page.engine, source});
            },
            direct);
        connect(
            &events, &W::pages_without_term, this,
            [this](const QStringList &urls) { add("pages_without_term", urls); }, direct);
        connect(
            &events, &W::finished, this,
            [this](const ScanOutcome &outcome, int emails) {
                add("finished", {outcome_text(outcome), QString::number(emails)});
            },
            direct);
        if (!with_engine_signals)
            return;
        connect(
            &events, &W::engine_updated, this,
            [this](int index, const QString &engine, int requests, int read, int links,
                   const QString &state) {
                add("engine_updated",
                    {QString::number(index), engine, QString::number(requests),
                     QString::number(read), QString::number(links), state});
            },
            direct);
        connect(
            &events, &W::scan_tally, this,
            [this](int read, int requested, int found) {
                add("scan_tally",
                    {QString::number(read), QString::number(requested), QString::number(found)});
            },
            direct);
    }

    // "completed", "stopped {done}/{total}" or "failed: {message}".
    static QString outcome_text(const ScanOutcome &outcome)
    {
        switch (outcome.kind()) {
        case ScanOutcome::Kind::Completed:
            return QStringLiteral("completed");
        case ScanOutcome::Kind::Stopped:
            return QStringLiteral("stopped %1/%2")
                .arg(outcome.sources_done())
                .arg(outcome.sources_total());
        case ScanOutcome::Kind::Failed:
            break;
        }
        return QStringLiteral("failed: ") + outcome.message();
    }

    static QString event(const QString &signal, const QStringList &args)
    {
        return signal + QStringLiteral(": ") + args.join(QStringLiteral(" | "));
    }

    // Every event so far, in order. A list of its own: an implicitly shared one would be
    // detached on one thread while the other appends, which thread checkers cannot follow.
    QStringList events() const
    {
        const std::lock_guard lock(mutex);
        QStringList copy;
        copy.reserve(recorded.size());
        for (const QString &event : recorded)
            copy.append(event);
        return copy;
    }

    bool is_finished() const { return !of(QStringLiteral("finished")).isEmpty(); }
    // The events of one signal, in order.
    QStringList of(const QString &signal) const
    {
        QStringList matching;
        for (const QString &e : events()) {
            if (e.startsWith(signal + QStringLiteral(": ")))
                matching.append(e);
        }
        return matching;
    }

private:
    void add(const QString &signal, const QStringList &args)
    {
        const std::lock_guard lock(mutex);
        recorded.append(event(signal, args));
    }

    mutable std::mutex mutex;
    QStringList recorded;
};

// A finder that answers from a function, counts its calls and how many run at once, and
// can hold every call until released (at most 20 s, so that a failed test cannot hang).
class FakeContactFinder : public ContactFinder
{
public:
    using Answer = std::function<ContactScanResult(const QString &url)>;

    explicit FakeContactFinder(Answer answer = {}) : answer(std::move(answer)) { }

    using ContactFinder::find;
    ContactScanResult find(const QString &url, const std::atomic_bool &,
                           CrawlSession &) const override
    {
        {
            std::unique_lock lock(mutex);
            ++calls;
            ++in_flight;
            peak = std::max(peak, in_flight);
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(20), [this] { return !held; });
        }
        struct Leave
        {
            const FakeContactFinder *finder;
            ~Leave()
            {
                const std::lock_guard lock(finder->mutex);
                --finder->in_flight;
            }
        } leave {this};
        return answer ? answer(url) : ContactScanResult {};
    }

    void hold()
    {
        const std::lock_guard lock(mutex);
        held = true;
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex);
            held = false;
        }
        changed.notify_all();
    }
    int call_count() const
    {
        const std::lock_guard lock(mutex);
        return calls;
    }
    int peak_in_flight() const
    {
        const std::lock_guard lock(mutex);
        return peak;
    }

private:
    Answer answer;
    // Standard-library locking, which thread checkers see through.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable bool held = false;
    mutable int calls = 0;
    mutable int in_flight = 0;
    mutable int peak = 0;
};

// The worker with a short idle wait, so that "still running" lines come quickly, and a
// chosen engine interval.
class QuickWorker : public EmailScanWorker
{
public:
    QuickWorker(const QStringList &urls, std::shared_ptr<const ContactFinder> finder, int workers,
                int idle_ms,
                std::chrono::milliseconds engine_interval
                = std::chrono::milliseconds(ENGINE_REQUEST_INTERVAL_MS))
        : EmailScanWorker(urls, std::move(finder), SCAN_MAX_URLS, workers)
    {
        set_idle_wait_ms(idle_ms);
        set_engine_interval(engine_interval);
    }
};

// Runs a worker on its own thread the way the main window does: `run` on the thread's
// `started`, `quit` on the worker's `finished` (queued to this thread, so the waits below
// keep delivering events). Always stops and joins the thread.
class ScanThread
{
public:
    explicit ScanThread(EmailScanWorker &worker) : worker(worker)
    {
        worker.moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, &worker, &EmailScanWorker::run);
        QObject::connect(&worker.events(), &ScanEvents::finished, &thread, &QThread::quit);
        // QThread::finished is the scan thread's last step. Noting it under a standard
        // lock orders everything that thread did before whatever the test does next, which
        // thread checkers cannot learn from QThread::wait (Qt's own locking is invisible to
        // them when Qt is not instrumented).
        QObject::connect(
            &thread, &QThread::finished, &thread,
            [this] {
                const std::lock_guard lock(mutex);
                ended = true;
            },
            Qt::DirectConnection);
    }
    ~ScanThread()
    {
        worker.stop();
        thread.quit();
        thread.wait();
        has_ended();
    }

    void start() { thread.start(); }
    // Delivers the queued signals until `finished` has arrived and the thread has ended.
    bool wait_finished(const ScanRecorder &recorder, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return recorder.is_finished() && has_ended(); }, ms)
            && thread.wait(ms);
    }

private:
    bool has_ended() const
    {
        const std::lock_guard lock(mutex);
        return ended;
    }

    EmailScanWorker &worker;
    QThread thread;
    mutable std::mutex mutex;
    bool ended = false;
};

inline ContactScanResult contacts(const QString &domain, int pages, const QStringList &emails,
                                  const QStringList &phones = {}, const QStringList &addresses = {})
{
    ContactScanResult result;
    result.domain = domain;
    for (int i = 0; i < pages; ++i)
        result.pages_checked.append(QStringLiteral("https://%1/page%2 [200]").arg(domain).arg(i));
    result.found = emails;
    result.phones = phones;
    result.addresses = addresses;
    return result;
}

inline QStringList
numbered_urls(int count, const QString &pattern = QStringLiteral("https://site%1.example.fr/"))
{
    QStringList urls;
    for (int i = 0; i < count; ++i)
        urls.append(pattern.arg(i));
    return urls;
}
