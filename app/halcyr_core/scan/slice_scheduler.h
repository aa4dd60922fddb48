#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

// Runs tasks on the thread it lives on, in the order they were queued, in short slices:
// one slice per event-loop turn, ended once it has lasted SLICE_MS, so that a burst of
// work never holds the thread's other events back for long. Besides the queue it runs a
// chain of steps ahead of it, one step per turn, and refreshes coalesced per subscriber at
// the end of each slice. A task, step or refresh that throws is reported by `task_failed`
// and the work goes on.
class SliceScheduler : public QObject
{
    Q_OBJECT
public:
    // Longest stretch of queued work done in one event-loop turn.
    static constexpr int SLICE_MS = 5;

    // What a chain step asks for next.
    enum class Step {
        Done, // go on with the next step
        Again, // run this step once more, in the next turn
        Wait, // run this step once more after resume_chain(); the queue goes on meanwhile
        Failed // end the chain here
    };
    using Task = std::function<void()>;

    using QObject::QObject;

    // Runs `task` after everything queued before it.
    void enqueue(Task task);
    // Runs the steps one per event-loop turn, ahead of everything queued; steps given while
    // a chain runs join its end.
    void run_chain(QList<std::function<Step()>> steps);
    // A chain is running (or waits).
    bool chain_running() const { return m_chain_running; }
    // Runs the step that returned Wait again, in the next turn; nothing when none waits.
    void resume_chain();
    // Runs `refresh` at the end of the current slice, once however often `subscriber` asks
    // before then (its latest task is the one run); each subscriber's refresh runs, in the
    // order of their first requests. Nothing runs for a subscriber destroyed meanwhile.
    void request_refresh(QObject *subscriber, Task refresh);
    // Runs everything queued, chain and refreshes included, at once; a step that waits is
    // run again, after a pause of a millisecond when nothing else is queued. Once `deadline`
    // has expired, a chain whose step still waits is ended there (chain_ended), its later
    // steps dropped; the queue and the refreshes still run. Returns false when it dropped
    // steps.
    bool drain(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

Q_SIGNALS:
    void task_failed(const QString &error);
    // The chain has run its last step, or a step ended it.
    void chain_ended();

private:
    struct Queued
    {
        Task run;
        // Ends the slice after this task, so that the next turn starts with fresh input.
        bool ends_turn = false;
    };
    struct Refresh
    {
        QPointer<QObject> subscriber;
        Task run;
    };

    void schedule();
    void run_slice();
    void run_refreshes();
    void run_guarded(const Task &task);
    void run_chain_step();
    void end_chain();

    std::deque<Queued> m_queue;
    std::deque<std::function<Step()>> m_chain;
    std::vector<Refresh> m_refreshes;
    bool m_chain_running = false;
    bool m_chain_waiting = false;
    bool m_scheduled = false;
};
