#pragma once

#include <QString>

#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A failure reported by SQLite. what() is SQLite's own message (for example
// "file is not a database"); code() is its extended result code (SQLITE_NOTADB, ...).
class SqliteError : public std::runtime_error
{
public:
    SqliteError(int code, const QString &message);

    int code() const noexcept { return m_code; }
    int primary_code() const noexcept { return m_code & 0xff; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

// One prepared statement. Parameters are numbered from 1, result columns from 0.
// Finalized when destroyed; must not outlive the connection that prepared it.
class SqliteStatement
{
public:
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    ~SqliteStatement();

    // A null QString is bound as the empty text, never as NULL.
    void bind_text(int index, const QString &value);
    void bind_int(int index, qint64 value);
    void bind_null(int index);

    // Runs the statement up to the next row: true when a row is available, false when
    // the statement has finished. Throws SqliteError on failure.
    bool step();
    // Makes the statement runnable again; the bound values are kept.
    void reset();

    // Readers of the current row. A NULL column reads as the empty text or 0.
    QString column_text(int index) const;
    qint64 column_int(int index) const;
    bool column_is_null(int index) const;
    int column_count() const;

private:
    friend class SqliteConnection;
    SqliteStatement(sqlite3 *db, sqlite3_stmt *stmt);
    void check_bind(int result) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// One open connection to a database file, closed when destroyed. Opened for reading and
// writing; SQLite creates a missing file and opens a write-protected one read-only (the
// first write then fails). Extended result codes are on.
//
// Settings, chosen by bench/search_run (one connection and one commit per operation):
// - the journal stays SQLite's default rollback journal (DELETE). WAL measured slower
//   here: each operation closes the last connection, which checkpoints the WAL into the
//   file and deletes it, so every commit paid one more sync and two more file creations;
//   with the checkpoint on close turned off, each operation is the first connection again
//   and rebuilds the WAL index from the whole log. TRUNCATE and PERSIST gained nothing
//   measurable. A durable commit costs four syncs (journal twice, file, folder), about
//   1.5 ms on an SSD, so a search storing 351 rows one commit at a time spends most of its
//   time there; only giving up durability (synchronous OFF) would shorten it;
// - synchronous FULL, stated so that it does not depend on how SQLite was built: a commit
//   is on the disk when the operation returns, and a power cut cannot corrupt the file;
// - a busy time-out of 2 s: an operation holds the write lock for about a millisecond (the
//   database writer's transaction, which shares one connection and one commit among the
//   operations queued together, for at most 50 ms and its commit: see SqliteBatch), so a
//   second program sharing the file never makes one fail, and a lock that is really stuck
//   freezes the window for 2 s per operation rather than longer.
class SqliteConnection
{
public:
    static constexpr int BUSY_TIMEOUT_MS = 2000;

    // Throws SqliteError when the file cannot be opened or is not a database (setting the
    // synchronous level reads its header). A statement that finds the file locked by
    // another connection retries for up to busy_timeout_ms before failing.
    explicit SqliteConnection(const QString &path, int busy_timeout_ms = BUSY_TIMEOUT_MS);
    SqliteConnection(SqliteConnection &&other) noexcept;
    SqliteConnection &operator=(SqliteConnection &&other) noexcept;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;
    ~SqliteConnection();

    // Runs fixed SQL text, possibly several statements, without parameters. Never pass it
    // text built from data: bind values through prepare() instead.
    void exec(const QString &sql);
    // Prepares exactly one statement; throws SqliteError on a syntax error or when the
    // text holds more than one statement.
    SqliteStatement prepare(const QString &sql);

    // A second handle on this same connection that leaves it open when destroyed; it must
    // not outlive this one.
    SqliteConnection borrow() const;

    qint64 last_insert_rowid() const;
    // Rows changed by the latest INSERT, UPDATE or DELETE.
    int changes() const;
    // True while a transaction is open.
    bool in_transaction() const;
    // True when SQLite could open the file for reading only (a write-protected file).
    bool read_only() const;
    // Throws SqliteError (SQLITE_READONLY, SQLite's message) when the file is read-only.
    void require_writable() const;

private:
    SqliteConnection(sqlite3 *db, bool owned) : m_db(db), m_owned(owned) { }
    void close() noexcept;

    sqlite3 *m_db = nullptr;
    bool m_owned = true;
};

// BEGIN on construction; the changes stay only if commit() is called. A transaction that
// is destroyed without a successful commit is rolled back. Immediate takes the write lock
// at once (waiting up to the busy time-out): use it when the transaction reads, then
// writes what it read, so that no other connection can slip in between.
//
// On a connection already inside a transaction it is a savepoint of that transaction
// instead: commit() keeps its changes in the enclosing transaction, which alone writes them
// to the file, and a rollback undoes only its own (the mode is then the enclosing one's).
class SqliteTransaction
{
public:
    enum class Mode { Deferred, Immediate };

    explicit SqliteTransaction(SqliteConnection &connection, Mode mode = Mode::Deferred);
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;
    ~SqliteTransaction();

    void commit();

private:
    SqliteConnection &m_connection;
    bool m_savepoint;
    bool m_committed = false;
};
