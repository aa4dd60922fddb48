#pragma once

#include "database/sqlite_connection.h"

#include <QString>

#include <functional>
#include <optional>

// One transaction shared by the database operations a thread runs one after another, each
// in a savepoint of its own, written to the file by one commit. While an operation runs
// through run(), DatabaseManager::connect() on the same thread borrows the batch's
// connection instead of opening one (see lend()); other threads, and other files, keep
// their own connections.
//
// The connection is opened, and the transaction begun (IMMEDIATE: the batch reads what it
// writes, and holds the write lock until the commit), by the first operation that asks for
// it, so that operations that never touch the file leave no transaction behind and a file
// that cannot be opened fails that operation alone. Other connections read the file as it
// was before the batch until commit() (rollback journal), and wait out the commit itself
// as they wait out any other, within their busy time-out.
class SqliteBatch
{
public:
    SqliteBatch();
    SqliteBatch(const SqliteBatch &) = delete;
    SqliteBatch &operator=(const SqliteBatch &) = delete;
    // Rolls back what was not committed.
    ~SqliteBatch();

    // Runs `operation` in a savepoint of the batch: its changes stay in the transaction when
    // it returns, and only its own are rolled back when it throws (the exception goes on to
    // the caller). One batch per thread runs at a time; never call run() from an operation.
    void run(const std::function<void()> &operation);
    // True once a failure ended the whole transaction inside SQLite (a full disk, an I/O
    // error): the changes of every operation run before are gone with it, and the batch
    // takes no more operations.
    bool lost() const { return m_lost; }
    // Writes the changes of every operation that ran to the file (nothing when none touched
    // it). Throws SqliteError; the changes are then rolled back.
    void commit();

    // The batch's connection for `path` while the calling thread is running one of its
    // operations: opened and begun on the first call; none for another file or outside
    // a batch.
    static std::optional<SqliteConnection> lend(const QString &path);

private:
    SqliteConnection &open(const QString &path);
    void rollback() noexcept;

    std::optional<SqliteConnection> m_connection;
    QString m_path;
    bool m_savepoint = false; // the running operation's savepoint is open
    bool m_lost = false;
};
