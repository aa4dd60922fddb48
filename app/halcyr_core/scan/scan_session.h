#pragma once

#include "scan/scan_events.h"
#include "scan/slice_scheduler.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <memory>

class ApiSources;
class ContactFinder;
class EmailScanWorker;
class TermForms;

// One contact scan as the window sees it: the worker on its own thread, its events
// repeated on the GUI thread by `events()` in emission order, through the scheduler's queue
// (the same queue that runs the end-of-scan steps and the coalesced refreshes, in slices).
class ScanSession : public QObject
{
    Q_OBJECT
public:
    // What closing the window waits for the GETs in flight before leaving the thread behind.
    static constexpr int CLOSE_WAIT_MS = 15000;

    explicit ScanSession(QObject *parent = nullptr);
    ~ScanSession() override;

    // Starts a scan of `urls`, whose pages are matched against `term` when given (those of
    // `pages_with_evidence` keeping their answers without it) and whose rows of `sources` are
    // read as result pages; false when a scan or its end-of-scan steps are still running.
    bool start(const QStringList &urls, std::shared_ptr<const ContactFinder> finder,
               std::shared_ptr<const TermForms> term = {},
               std::shared_ptr<const ApiSources> sources = {},
               QSet<QString> pages_with_evidence = {});
    // Starts a scan of `urls` while the end-of-scan steps of the last one wait for it (their
    // step asks for it and waits until this scan's end resumes them); false while a scan
    // runs.
    bool start_follow_up(const QStringList &urls, std::shared_ptr<const ContactFinder> finder,
                         std::shared_ptr<const TermForms> term = {});
    // Asks the worker to stop: no further URL starts, the pages in flight end at their
    // time-out, and what was reported until then is still delivered.
    void stop();
    // Stops the worker, waits for its thread at most until `deadline`, then runs everything
    // still queued at once; the end-of-scan steps still waiting at the deadline are dropped.
    // Past the deadline the thread and its worker are left running to the process exit; the
    // worker and its pool tasks keep the contact finder alive.
    void stop_and_wait(QDeadlineTimer deadline);

    // The worker's events, on the GUI thread, each one run by the scheduler.
    ScanEvents &events() { return m_events; }
    // Runs the worker's events; takes the end-of-scan steps and the refreshes.
    SliceScheduler &scheduler() { return m_scheduler; }

    // The worker's thread is running.
    bool scanning() const { return m_thread != nullptr; }
    // A scan, its queued events or its end-of-scan steps are not yet over.
    bool busy() const { return m_thread != nullptr || m_scheduler.chain_running(); }

Q_SIGNALS:
    // The worker's thread has ended: a close request can now go through.
    void thread_ended();
    // The scan, its queued events and its end-of-scan steps are all over: `busy()` is false.
    void idle();

private:
    void launch(const QStringList &urls, std::shared_ptr<const ContactFinder> finder,
                std::shared_ptr<const TermForms> term, std::shared_ptr<const ApiSources> sources,
                QSet<QString> pages_with_evidence);
    void thread_finished();
    void report_idle();

    SliceScheduler m_scheduler;
    ScanEvents m_events;
    QPointer<QThread> m_thread;
    std::unique_ptr<EmailScanWorker> m_worker;
};
