#include "scan/slice_scheduler.h"

#include "text/exception_text.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <exception>
#include <utility>

void SliceScheduler::enqueue(Task task)
{
    m_queue.push_back({std::move(task), false});
    schedule();
}

void SliceScheduler::run_chain(QList<std::function<Step()>> steps)
{
    for (std::function<Step()> &step : steps)
        m_chain.push_back(std::move(step));
    if (m_chain_running || m_chain.empty())
        return;
    m_chain_running = true;
    m_queue.push_front({[this] { run_chain_step(); }, true});
    schedule();
}

void SliceScheduler::run_chain_step()
{
    Step next = Step::Failed;
    try {
        next = m_chain.front()();
    } catch (...) {
        Q_EMIT task_failed(exception_text(std::current_exception()));
    }
    if (next == Step::Done)
        m_chain.pop_front();
    if (next == Step::Failed)
        m_chain.clear();
    if (next == Step::Wait) {
        m_chain_waiting = true;
        return;
    }
    if (!m_chain.empty()) {
        m_queue.push_front({[this] { run_chain_step(); }, true});
        return;
    }
    end_chain();
}

void SliceScheduler::end_chain()
{
    m_chain.clear();
    m_chain_waiting = false;
    m_chain_running = false;
    Q_EMIT chain_ended();
}

void SliceScheduler::resume_chain()
{
    if (!m_chain_waiting)
        return;
    m_chain_waiting = false;
    m_queue.push_front({[this] { run_chain_step(); }, true});
    schedule();
}

void SliceScheduler::request_refresh(QObject *subscriber, Task refresh)
{
    const auto pending
        = std::find_if(m_refreshes.begin(), m_refreshes.end(),
                       [subscriber](const Refresh &r) { return r.subscriber == subscriber; });
    if (pending != m_refreshes.end())
        pending->run = std::move(refresh);
    else
        m_refreshes.push_back({subscriber, std::move(refresh)});
    schedule();
}

void SliceScheduler::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &SliceScheduler::run_slice, Qt::QueuedConnection);
}

void SliceScheduler::run_slice()
{
    m_scheduled = false;
    QElapsedTimer slice;
    slice.start();
    while (!m_queue.empty() && slice.elapsed() < SLICE_MS) {
        const Queued task = std::move(m_queue.front());
        m_queue.pop_front();
        run_guarded(task.run);
        if (task.ends_turn)
            break;
    }
    run_refreshes();
    if (!m_queue.empty())
        schedule();
}

void SliceScheduler::run_refreshes()
{
    // A refresh may request refreshes again: those wait for the next slice.
    for (const Refresh &refresh : std::exchange(m_refreshes, {})) {
        if (refresh.subscriber)
            run_guarded(refresh.run);
    }
}

void SliceScheduler::run_guarded(const Task &task)
{
    try {
        task();
    } catch (...) {
        Q_EMIT task_failed(exception_text(std::current_exception()));
    }
}

bool SliceScheduler::drain(QDeadlineTimer deadline)
{
    bool whole = true;
    while (!m_queue.empty() || !m_refreshes.empty() || m_chain_waiting) {
        if (m_chain_waiting && m_queue.empty() && m_refreshes.empty()) {
            if (deadline.hasExpired()) {
                end_chain();
                whole = false;
                continue;
            }
            // What the step waits for happens on another thread.
            QThread::msleep(1);
        }
        resume_chain();
        while (!m_queue.empty()) {
            const Queued task = std::move(m_queue.front());
            m_queue.pop_front();
            run_guarded(task.run);
        }
        run_refreshes();
    }
    return whole;
}
