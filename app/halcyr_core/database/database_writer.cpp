#include "database/database_writer.h"

#include <QMetaObject>

#include <chrono>
#include <exception>
#include <utility>

// The queue, the counters and the failures are shared under a standard mutex (not QMutex),
// so that ThreadSanitizer sees every hand-over between the two threads.

DatabaseWriter::DatabaseWriter(QObject *parent) : QObject(parent), m_thread([this] { run(); }) { }

DatabaseWriter::~DatabaseWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

DatabaseWriter::Ticket DatabaseWriter::post(const QString &what, Operation operation)
{
    Ticket ticket;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_posted;
        m_queue.push_back({ticket, what, std::move(operation)});
    }
    m_wake.notify_one();
    return ticket;
}

DatabaseWriter::Ticket DatabaseWriter::mark() const
{
    std::lock_guard lock(m_mutex);
    return m_posted;
}

bool DatabaseWriter::has_run(Ticket ticket) const
{
    std::lock_guard lock(m_mutex);
    return m_done >= ticket;
}

bool DatabaseWriter::idle() const
{
    std::lock_guard lock(m_mutex);
    return m_done == m_posted;
}

quint64 DatabaseWriter::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size() + (m_running ? 1 : 0);
}

bool DatabaseWriter::drain(QDeadlineTimer deadline)
{
    std::unique_lock lock(m_mutex);
    const auto is_idle = [this] { return m_done == m_posted; };
    if (deadline.isForever()) {
        m_ended.wait(lock, is_idle);
        return true;
    }
    return m_ended.wait_for(lock, std::chrono::milliseconds(deadline.remainingTime()), is_idle);
}

quint64 DatabaseWriter::discard()
{
    std::lock_guard lock(m_mutex);
    const quint64 dropped = m_queue.size();
    m_queue.clear();
    if (!m_running)
        m_done = m_posted;
    m_ended.notify_all();
    return dropped;
}

void DatabaseWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stop asked, and everything queued has run
        Queued next = std::move(m_queue.front());
        m_queue.pop_front();
        m_running = true;
        lock.unlock();

        QString error;
        bool ok = true;
        try {
            next.operation();
        } catch (const std::exception &failure) {
            ok = false;
            error = QString::fromUtf8(failure.what());
        } catch (...) {
            ok = false;
            error = QStringLiteral("erreur inconnue");
        }
        // The operation's captures are released here, on this thread, before it counts as run.
        next.operation = nullptr;

        lock.lock();
        if (!ok)
            m_failures.push_back({next.what, error});
        m_running = false;
        // Tickets run in order: all before the next queued one have ended (a discard() has
        // emptied the queue of the ones it dropped).
        m_done = m_queue.empty() ? m_posted : m_queue.front().ticket - 1;
        m_ended.notify_all();
        if (!ok)
            QMetaObject::invokeMethod(this, &DatabaseWriter::report_failures, Qt::QueuedConnection);
        if (m_queue.empty())
            QMetaObject::invokeMethod(this, &DatabaseWriter::drained, Qt::QueuedConnection);
    }
}

void DatabaseWriter::report_failures()
{
    std::deque<Failure> failures;
    {
        std::lock_guard lock(m_mutex);
        failures.swap(m_failures);
    }
    for (const Failure &failure : failures)
        Q_EMIT failed(failure.what, failure.error);
}
