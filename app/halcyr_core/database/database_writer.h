#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs write operations on a thread of its own, one after another in the order they were
// posted, so that the thread that posts them never waits for the disk.
//
// The operations waiting when the writer wakes run together in one transaction, written by
// one commit (at most BATCH_OPERATIONS of them, and no more started once BATCH_MS have
// passed; the rest wait for the next one): while one runs, DatabaseManager::connect() on the
// writer's thread borrows that transaction's connection (see SqliteBatch), and each
// operation runs in a savepoint of its own. A crash loses the operations not committed, as
// it loses the queue.
//
// Post from the owner's thread (the GUI thread). An operation that throws is reported by
// failed(), emitted on the owner's thread; only its own changes are rolled back, and the
// later operations still run. To read what earlier posts wrote, take mark() after posting
// and wait, without blocking, until has_run(mark) is true (or until idle(), which drained()
// announces): an operation counts as run once its transaction has committed.
//
// Destroying the writer runs everything still queued, then joins its thread. An owner that
// needs a bound (a closing window) calls drain(deadline) first and, when it returns false,
// discard() to drop what has not started.
class DatabaseWriter : public QObject
{
    Q_OBJECT

public:
    using Operation = std::function<void()>;
    // Called on the owner's thread once the operation's changes are in the file (true), or
    // once it failed or its transaction could not be committed (false, after failed()).
    // Never called for a discarded operation.
    using Outcome = std::function<void(bool written)>;
    // Operations are numbered from 1 in the order they are posted; 0 is "none".
    using Ticket = quint64;

    static constexpr int BATCH_OPERATIONS = 256;
    static constexpr int BATCH_MS = 50;

    explicit DatabaseWriter(QObject *parent = nullptr);
    ~DatabaseWriter() override;

    // Queues `operation`; `what` names it in a failure report (for example
    // "Enregistrement du contact"). Returns its ticket.
    Ticket post(const QString &what, Operation operation, Outcome outcome = {});

    // The ticket of the latest post (0 before the first).
    Ticket mark() const;
    // True once every operation up to `ticket` has run (committed or failed) or was
    // discarded.
    bool has_run(Ticket ticket) const;
    // True when nothing is queued or running.
    bool idle() const;
    // Operations queued, or taken into the transaction that is not committed yet.
    quint64 pending() const;

    // Blocks the caller until the writer is idle or `deadline` expires; true when idle. Never
    // call it from an operation.
    bool drain(QDeadlineTimer deadline);
    // Drops the operations that have not started (they count as run); the transaction
    // running ends as usual, with the operations it has started. Returns how many were
    // dropped.
    quint64 discard();

Q_SIGNALS:
    // An operation threw, or was rolled back with its transaction: `what` is the name it was
    // posted with, `error` the message of the exception. Emitted on the owner's thread.
    void failed(const QString &what, const QString &error);
    // The writer committed the last operation it had queued, and waits. Emitted on the
    // owner's thread, so that a waiting owner needs no polling; check idle() when it arrives,
    // as more may have been posted since.
    void drained();

private:
    struct Queued
    {
        Ticket ticket = 0;
        QString what;
        Operation operation;
        Outcome outcome;
    };
    struct Ended
    {
        QString what;
        QString error;
        bool written = true;
        Outcome outcome;
    };

    void run();
    // Runs the queued operations up to `last` (or fewer, see BATCH_MS) in one transaction.
    std::vector<Ended> write_batch(Ticket last);
    void report();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // the writer thread: work queued or stop asked
    std::condition_variable m_ended; // drain(): a transaction ended
    std::deque<Queued> m_queue;
    std::deque<Ended> m_reports; // failures and outcomes for the owner's thread, in order
    Ticket m_posted = 0;
    Ticket m_done = 0; // every ticket up to this one has run
    quint64 m_batched = 0; // taken from the queue into the transaction not committed yet
    bool m_stop = false;
    std::thread m_thread; // last: started once the state above exists
};
