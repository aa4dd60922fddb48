#include "database/database_writer.h"

#include "database/sqlite_batch.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

// The queue, the counters and the reports are shared under a standard mutex (not QMutex),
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

DatabaseWriter::Ticket DatabaseWriter::post(const QString &what, Operation operation,
                                            Outcome outcome)
{
    Ticket ticket;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_posted;
        m_queue.push_back({ticket, what, std::move(operation), std::move(outcome)});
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
    return m_queue.size() + m_batched;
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
    if (m_batched == 0)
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
        const Ticket last = std::min<Ticket>(m_queue.back().ticket,
                                             m_queue.front().ticket + BATCH_OPERATIONS - 1);
        lock.unlock();
        std::vector<Ended> ended = write_batch(last);
        lock.lock();

        bool reported = false;
        for (Ended &end : ended) {
            if (!end.written || end.outcome) {
                m_reports.push_back(std::move(end));
                reported = true;
            }
        }
        m_batched = 0;
        // Tickets run in order: all before the next queued one have ended (a discard() has
        // emptied the queue of the ones it dropped).
        m_done = m_queue.empty() ? m_posted : m_queue.front().ticket - 1;
        m_ended.notify_all();
        if (reported)
            QMetaObject::invokeMethod(this, &DatabaseWriter::report, Qt::QueuedConnection);
        if (m_queue.empty())
            QMetaObject::invokeMethod(this, &DatabaseWriter::drained, Qt::QueuedConnection);
    }
}

std::vector<DatabaseWriter::Ended> DatabaseWriter::write_batch(Ticket last)
{
    std::vector<Ended> ended;
    SqliteBatch batch;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BATCH_MS);
    for (;;) {
        Queued next;
        {
            const bool late = !ended.empty() && std::chrono::steady_clock::now() >= deadline;
            std::lock_guard lock(m_mutex);
            if (late || batch.lost() || m_queue.empty() || m_queue.front().ticket > last)
                break;
            next = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_batched;
        }
        Ended end {next.what, QString(), true, std::move(next.outcome)};
        try {
            batch.run(next.operation);
        } catch (const std::exception &failure) {
            end.written = false;
            end.error = QString::fromUtf8(failure.what());
        } catch (...) {
            end.written = false;
            end.error = QStringLiteral("erreur inconnue");
        }
        // The operation's captures are released here, on this thread, before it counts as run.
        next.operation = nullptr;
        if (batch.lost()) {
            for (Ended &earlier : ended) {
                if (earlier.written) {
                    earlier.written = false;
                    earlier.error = QStringLiteral("annulée par l'échec de « %1 »").arg(next.what);
                }
            }
        }
        ended.push_back(std::move(end));
    }
    try {
        batch.commit();
    } catch (const std::exception &failure) {
        for (Ended &end : ended) {
            if (end.written) {
                end.written = false;
                end.error = QString::fromUtf8(failure.what());
            }
        }
    }
    return ended;
}

void DatabaseWriter::report()
{
    std::deque<Ended> reports;
    {
        std::lock_guard lock(m_mutex);
        reports.swap(m_reports);
    }
    for (const Ended &end : reports) {
        if (!end.written)
            Q_EMIT failed(end.what, end.error);
        if (end.outcome)
            end.outcome(end.written);
    }
}
