#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs write operations on a thread of its own, one after another in the order they were
// posted, so that the thread that posts them never waits for the disk. Each operation is
// one database operation as usual (its own connection, one commit); the writer adds no
// batching and no transaction of its own.
//
// Post from the owner's thread (the GUI thread). An operation that throws is reported by
// failed(), emitted on the owner's thread, and the later operations still run. To read what
// earlier posts wrote, take mark() after posting and wait, without blocking, until
// has_run(mark) is true (or until idle(), which drained() announces).
//
// Destroying the writer runs everything still queued, then joins its thread. An owner that
// needs a bound (a closing window) calls drain(deadline) first and, when it returns false,
// discard() to drop what has not started.
class DatabaseWriter : public QObject
{
    Q_OBJECT

public:
    using Operation = std::function<void()>;
    // Operations are numbered from 1 in the order they are posted; 0 is "none".
    using Ticket = quint64;

    explicit DatabaseWriter(QObject *parent = nullptr);
    ~DatabaseWriter() override;

    // Queues `operation`; `what` names it in a failure report (for example
    // "Enregistrement du contact"). Returns its ticket.
    Ticket post(const QString &what, Operation operation);

    // The ticket of the latest post (0 before the first).
    Ticket mark() const;
    // True once every operation up to `ticket` has run (written or failed) or was discarded.
    bool has_run(Ticket ticket) const;
    // True when nothing is queued or running.
    bool idle() const;
    // Operations queued or running.
    quint64 pending() const;

    // Blocks the caller until the writer is idle or `deadline` expires; true when idle. Never
    // call it from an operation.
    bool drain(QDeadlineTimer deadline);
    // Drops the operations that have not started (they count as run); the one running ends
    // as usual. Returns how many were dropped.
    quint64 discard();

Q_SIGNALS:
    // An operation threw: `what` is the name it was posted with, `error` the exception's
    // message. Emitted on the owner's thread.
    void failed(const QString &what, const QString &error);
    // The writer ran the last operation it had queued, and waits. Emitted on the owner's
    // thread, so that a waiting owner needs no polling; check idle() when it arrives, as more
    // may have been posted since.
    void drained();

private:
    struct Queued
    {
        Ticket ticket;
        QString what;
        Operation operation;
    };
    struct Failure
    {
        QString what;
        QString error;
    };

    void run();
    void report_failures();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // the writer thread: work queued or stop asked
    std::condition_variable m_ended; // drain(): an operation ended
    std::deque<Queued> m_queue;
    std::deque<Failure> m_failures;
    Ticket m_posted = 0;
    Ticket m_done = 0; // every ticket up to this one has run
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread; // last: started once the state above exists
};
