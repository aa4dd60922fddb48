#include "database/sqlite_connection.h"

#include <sqlite3.h>

#include <QByteArray>

#include <utility>

namespace {

SqliteError error_of(sqlite3 *db)
{
    return SqliteError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

bool only_blank(const char *text)
{
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r' && *text != ';')
            return false;
    }
    return true;
}

} // namespace

SqliteError::SqliteError(int code, const QString &message)
    : std::runtime_error(message.toStdString()), m_code(code)
{
}

// ---------------------------------------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3 *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt) { }

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::check_bind(int result) const
{
    if (result != SQLITE_OK)
        throw error_of(m_db);
}

void SqliteStatement::bind_text(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // constData() of an empty array is "" (never null), so empty text is not bound as NULL.
    check_bind(sqlite3_bind_text64(m_stmt, index, utf8.constData(),
                                   static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8));
}

void SqliteStatement::bind_int(int index, qint64 value)
{
    check_bind(sqlite3_bind_int64(m_stmt, index, value));
}

void SqliteStatement::bind_null(int index)
{
    check_bind(sqlite3_bind_null(m_stmt, index));
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throw error_of(m_db);
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
}

QString SqliteStatement::column_text(int index) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    // The byte count makes text holding NUL characters come back whole.
    const int size = sqlite3_column_bytes(m_stmt, index);
    return text ? QString::fromUtf8(text, size) : QString();
}

qint64 SqliteStatement::column_int(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

bool SqliteStatement::column_is_null(int index) const
{
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

int SqliteStatement::column_count() const
{
    return sqlite3_column_count(m_stmt);
}

// ---------------------------------------------------------------------------------------

SqliteConnection::SqliteConnection(const QString &path, int busy_timeout_ms)
{
    const QByteArray file = path.toUtf8();
    const int result = sqlite3_open_v2(file.constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        if (!m_db)
            throw SqliteError(result, QString::fromUtf8(sqlite3_errstr(result)));
        const SqliteError error = error_of(m_db);
        close();
        throw error;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busy_timeout_ms);
    try {
        exec(QStringLiteral("PRAGMA synchronous = FULL"));
    } catch (...) {
        close();
        throw;
    }
}

SqliteConnection::SqliteConnection(SqliteConnection &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_owned(other.m_owned)
{
}

SqliteConnection &SqliteConnection::operator=(SqliteConnection &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_owned = other.m_owned;
    }
    return *this;
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::close() noexcept
{
    // close_v2 defers the close until the last statement of the connection is finalized.
    if (m_owned)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqliteConnection::exec(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(m_db, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw error_of(m_db);
}

SqliteStatement SqliteConnection::prepare(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()) + 1, &stmt, &tail)
        != SQLITE_OK)
        throw error_of(m_db);
    SqliteStatement statement(m_db, stmt);
    if (!stmt || (tail && !only_blank(tail)))
        throw SqliteError(SQLITE_MISUSE,
                          QStringLiteral("prepare expects exactly one SQL statement"));
    return statement;
}

SqliteConnection SqliteConnection::borrow() const
{
    return SqliteConnection(m_db, false);
}

qint64 SqliteConnection::last_insert_rowid() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

bool SqliteConnection::in_transaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

bool SqliteConnection::read_only() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

void SqliteConnection::require_writable() const
{
    if (read_only())
        throw SqliteError(SQLITE_READONLY, QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY)));
}

// ---------------------------------------------------------------------------------------

// Nested savepoints may share one name: RELEASE and ROLLBACK TO act on the innermost.
SqliteTransaction::SqliteTransaction(SqliteConnection &connection, Mode mode)
    : m_connection(connection), m_savepoint(connection.in_transaction())
{
    if (m_savepoint)
        m_connection.exec(QStringLiteral("SAVEPOINT operation"));
    else
        m_connection.exec(mode == Mode::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                  : QStringLiteral("BEGIN"));
}

SqliteTransaction::~SqliteTransaction()
{
    // Some failures (a full disk, an I/O error) already end the transaction inside SQLite,
    // the enclosing one included.
    if (m_committed || !m_connection.in_transaction())
        return;
    try {
        m_connection.exec(m_savepoint ? QStringLiteral("ROLLBACK TO operation; RELEASE operation")
                                      : QStringLiteral("ROLLBACK"));
    } catch (const SqliteError &) {
        // Nothing more can be done from a destructor; SQLite discards the changes when the
        // connection closes.
    }
}

void SqliteTransaction::commit()
{
    m_connection.exec(m_savepoint ? QStringLiteral("RELEASE operation") : QStringLiteral("COMMIT"));
    m_committed = true;
}
