#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>

class ContactFinder;
class EmailScanWorker;

// One contact scan as the window sees it: the worker on its own thread, and a single queue
// in which the worker's signals, the end-of-scan steps and the coalesced refresh are run on
// the GUI thread in the order they arrived. The queue is worked off in short time slices,
// one per event-loop turn, so that no burst of the worker holds the GUI thread for long.
//
// The worker's signals come out again as this object's signals, in emission order.
class ScanSession : public QObject
{
    Q_OBJECT
public:
    // Longest stretch of queued work done in one event-loop turn.
    static constexpr int SLICE_MS = 5;
    // What closing the window waits for the GETs in flight before leaving the thread behind.
    static constexpr int CLOSE_WAIT_MS = 15000;

    explicit ScanSession(QObject *parent = nullptr);
    ~ScanSession() override;

    // Starts a scan of `urls`; false when a scan or its end is still running.
    bool start(const QStringList &urls, std::shared_ptr<const ContactFinder> finder);
    // Asks the worker to stop: no further URL starts, the pages in flight end at their
    // time-out, and what was reported until then is still delivered.
    void stop();
    // Stops the worker, waits for its thread at most until `deadline`, then runs everything
    // still queued at once. Past the deadline the thread and its worker are left running to
    // the process exit; the worker and its pool tasks keep the contact finder alive.
    void stop_and_wait(QDeadlineTimer deadline);

    // The worker's thread is running.
    bool scanning() const { return m_thread != nullptr; }
    // A scan, its queued events or its end-of-scan steps are not yet over.
    bool busy() const { return m_thread != nullptr || m_end_running; }

    // What an end-of-scan step asks for next.
    enum class Step {
        Done, // go on with the next step
        Again, // run this step once more, in the next turn
        Failed // end the chain here
    };
    // Runs the steps one per event-loop turn, ahead of everything queued. `over` is
    // emitted when the chain has ended.
    void run_end_chain(QList<std::function<Step()>> steps);
    // Runs `task` once at the end of the current slice, however often it was requested.
    void request_refresh(std::function<void()> task);

Q_SIGNALS:
    void progress(const QString &line);
    void eta(const QString &text);
    void percent(int value);
    void domain_summary(const QString &domain, int pages, int emails, int phones, int addresses);
    void email_found(const QString &email, const QString &url, const QString &domain);
    void phone_found(const QString &phone, const QString &url, const QString &domain);
    void address_found(const QString &address, const QString &url, const QString &domain);
    void finished(int emails);
    void engine_updated(int index, const QString &engine, int requests, int pages_read,
                        int links_followed, const QString &state);
    void scan_tally(int pages_read, int pages_requested, int contacts_found);
    // The worker's thread has ended: a close request can now go through.
    void thread_ended();
    // A queued event or refresh threw; the queue goes on with the next one.
    void event_failed(const QString &error);
    // The scan and its end-of-scan steps are over.
    void over();

private:
    struct Task
    {
        std::function<void()> run;
        // Ends the slice after this task, so that the next turn starts with fresh input.
        bool ends_turn = false;
    };

    void connect_worker(EmailScanWorker *worker);
    template<typename... Args>
    void relay(EmailScanWorker *worker, void (EmailScanWorker::*signal)(Args...),
               void (ScanSession::*own)(Args...));
    void enqueue(std::function<void()> event);
    void schedule();
    void run_slice();
    void run_task(const std::function<void()> &task);
    void drain();
    void thread_finished();
    void run_chain_step();

    QPointer<QThread> m_thread;
    std::unique_ptr<EmailScanWorker> m_worker;
    std::deque<Task> m_queue;
    std::deque<std::function<Step()>> m_chain;
    std::function<void()> m_refresh;
    bool m_scheduled = false;
    bool m_end_running = false;
};
