#pragma once

#include "database/sqlite_connection.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Another connection, on its own thread, that takes the write lock of a database holding
// the collected_phones table, stores the phone 01 02 03 04 05 and commits when destroyed
// or after `hold_ms`, whichever comes first.
class LockHolder
{
public:
    LockHolder(const QString &path, int hold_ms)
    {
        thread_ = std::thread([this, path, hold_ms] {
            try {
                SqliteConnection connection(path);
                SqliteTransaction transaction(connection, SqliteTransaction::Mode::Immediate);
                connection.exec(
                    QStringLiteral("INSERT INTO collected_phones (phone, created_at)"
                                   " VALUES ('01 02 03 04 05', '2026-01-01T00:00:00')"));
                std::unique_lock lock(mutex_);
                holding_ = true;
                started_ = true;
                changed_.notify_all();
                changed_.wait_for(lock, std::chrono::milliseconds(hold_ms),
                                  [this] { return released_; });
                lock.unlock();
                transaction.commit();
            } catch (const SqliteError &) {
                const std::lock_guard lock(mutex_);
                started_ = true;
                changed_.notify_all();
            }
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return started_; });
    }

    // False when the lock could not be taken.
    bool holding() const { return holding_; }

    ~LockHolder()
    {
        {
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool holding_ = false;
    bool released_ = false;
};
