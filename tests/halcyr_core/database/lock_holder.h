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
        m_thread = std::thread([this, path, hold_ms] {
            try {
                SqliteConnection connection(path);
                SqliteTransaction transaction(connection, SqliteTransaction::Mode::Immediate);
                connection.exec(
                    QStringLiteral("INSERT INTO collected_phones (phone, created_at)"
                                   " VALUES ('01 02 03 04 05', '2026-01-01T00:00:00')"));
                std::unique_lock lock(m_mutex);
                m_holding = true;
                m_started = true;
                m_changed.notify_all();
                m_changed.wait_for(lock, std::chrono::milliseconds(hold_ms),
                                   [this] { return m_released; });
                lock.unlock();
                transaction.commit();
            } catch (const SqliteError &) {
                const std::lock_guard lock(m_mutex);
                m_started = true;
                m_changed.notify_all();
            }
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_started; });
    }

    // False when the lock could not be taken.
    bool holding() const { return m_holding; }

    ~LockHolder()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_holding = false;
    bool m_released = false;
};
