#include "database/sqlite_batch.h"

#include <sqlite3.h>

#include <utility>

namespace {

// The batch whose operation the calling thread is running.
thread_local SqliteBatch *t_running = nullptr;

class Running
{
public:
    explicit Running(SqliteBatch *batch) { t_running = batch; }
    ~Running() { t_running = nullptr; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
};

SqliteError interrupted()
{
    return SqliteError(SQLITE_ABORT, QStringLiteral("transaction interrompue"));
}

} // namespace

SqliteBatch::SqliteBatch() = default;

SqliteBatch::~SqliteBatch()
{
    rollback();
}

void SqliteBatch::rollback() noexcept
{
    if (!m_connection || !m_connection->in_transaction())
        return;
    try {
        m_connection->exec(QStringLiteral("ROLLBACK"));
    } catch (const SqliteError &) {
        // SQLite discards the changes when the connection closes.
    }
}

void SqliteBatch::run(const std::function<void()> &operation)
{
    m_savepoint = false;
    try {
        {
            Running running(this);
            operation();
        }
        if (m_savepoint) {
            // An operation that caught a failure which ended the transaction returns
            // normally, its changes gone with the others'.
            if (!m_connection->in_transaction()) {
                m_lost = true;
                throw interrupted();
            }
            m_connection->exec(QStringLiteral("RELEASE batch_operation"));
        }
    } catch (...) {
        if (m_savepoint && m_connection->in_transaction()) {
            try {
                m_connection->exec(
                    QStringLiteral("ROLLBACK TO batch_operation; RELEASE batch_operation"));
            } catch (const SqliteError &) {
                // Its changes could not be told from the others': none of them is kept.
                m_lost = true;
                rollback();
            }
        } else if (m_savepoint) {
            m_lost = true;
        }
        throw;
    }
}

void SqliteBatch::commit()
{
    if (m_connection && m_connection->in_transaction())
        m_connection->exec(QStringLiteral("COMMIT"));
}

std::optional<SqliteConnection> SqliteBatch::lend(const QString &path)
{
    SqliteBatch *batch = t_running;
    if (!batch || (batch->m_connection && batch->m_path != path))
        return std::nullopt;
    return batch->open(path).borrow();
}

SqliteConnection &SqliteBatch::open(const QString &path)
{
    if (!m_connection) {
        SqliteConnection connection(path);
        connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_connection.emplace(std::move(connection));
        m_path = path;
    } else if (!m_connection->in_transaction()) {
        m_lost = true;
        throw interrupted();
    }
    if (!m_savepoint) {
        m_connection->exec(QStringLiteral("SAVEPOINT batch_operation"));
        m_savepoint = true;
    }
    return *m_connection;
}
