#include "database/sqlite_connection.h"
#include "support/temp_workdir.h"

#include <sqlite3.h>

#include <QFile>
#include <QtTest>

#include <memory>

class TestSqliteConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void binds_and_reads_back_values();
    void empty_text_is_not_null();
    void step_reports_rows_then_end();
    void failing_statement_throws_extended_code_and_message();
    void syntax_error_throws();
    void prepare_refuses_several_statements();
    void directory_cannot_be_opened();
    void file_that_is_not_a_database_throws_sqlite_message();
    void transaction_rolls_back_unless_committed();
    void transaction_rolls_back_after_failed_statement();
    void transaction_inside_a_transaction_rolls_back_only_its_own();
    void borrowed_connection_leaves_it_open();
    void locked_file_throws_busy();
    void moved_connection_stays_usable();

private:
    // Held by pointer so that init can build a new one for each test and cleanup can end it at a
    // chosen moment.
    std::unique_ptr<TempWorkdir> m_workdir;
    SqliteConnection open_table();
    static qint64 count(SqliteConnection &connection);
};

void TestSqliteConnection::init()
{
    m_workdir = std::make_unique<TempWorkdir>();
}

void TestSqliteConnection::cleanup()
{
    m_workdir.reset();
}

// The UNIQUE on v is what lets tests provoke a constraint failure by inserting a value twice. The
// connection is handed over by value, so the caller owns it.
SqliteConnection TestSqliteConnection::open_table()
{
    SqliteConnection connection(QStringLiteral("test.sqlite3"));
    connection.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (v TEXT UNIQUE, n INTEGER)"));
    return connection;
}

// An aggregate without GROUP BY gives exactly one row even for an empty table, so the result of
// step needs no check. The count is the view of the given connection, including its own
// uncommitted rows.
qint64 TestSqliteConnection::count(SqliteConnection &connection)
{
    SqliteStatement select = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM t"));
    select.step();
    return select.column_int(0);
}

void TestSqliteConnection::binds_and_reads_back_values()
{
    SqliteConnection connection = open_table();
    // The NUL in the middle shows that text travels with its length. If a terminator ended it,
    // only the first two characters would come back.
    const QString text = QStringLiteral("é😀") + QChar(u'\0') + QStringLiteral("fin");
    SqliteStatement insert = connection.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?)"));
    insert.bind_text(1, text);
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double
    // would turn it into 9007199254740992.
    insert.bind_int(2, Q_INT64_C(9007199254740993));
    // An INSERT yields no row, so a successful step returns false. Parameters count from 1, while
    // columns below count from 0.
    QCOMPARE(insert.step(), false);
    QCOMPARE(connection.changes(), 1);
    QCOMPARE(connection.last_insert_rowid(), qint64(1));

    // SQLite refuses new bindings on a statement that has been stepped and not reset. A reset
    // keeps the old bindings, so both parameters are bound again.
    insert.reset();
    insert.bind_text(1, QStringLiteral("second"));
    insert.bind_null(2);
    insert.step();
    QCOMPARE(connection.last_insert_rowid(), qint64(2));

    SqliteStatement select
        = connection.prepare(QStringLiteral("SELECT v, n FROM t ORDER BY rowid"));
    QCOMPARE(select.column_count(), 2);
    QVERIFY(select.step());
    QCOMPARE(select.column_text(0), text);
    QCOMPARE(select.column_int(1), Q_INT64_C(9007199254740993));
    QVERIFY(!select.column_is_null(1));
    QVERIFY(select.step());
    QVERIFY(select.column_is_null(1));
    // NULL reads as 0 through column_int, so only column_is_null tells it from a stored zero.
    QCOMPARE(select.column_int(1), qint64(0));
    QVERIFY(!select.step());
}

void TestSqliteConnection::empty_text_is_not_null()
{
    SqliteConnection connection = open_table();
    SqliteStatement insert = connection.prepare(QStringLiteral("INSERT INTO t VALUES (?, 0)"));
    // A null QString has to be stored as '' and not as NULL. Column 0 below is SQLite's own answer
    // to that question, column 1 the wrapper's.
    insert.bind_text(1, QString());
    insert.step();
    SqliteStatement select = connection.prepare(QStringLiteral("SELECT v IS NULL, v FROM t"));
    QVERIFY(select.step());
    QCOMPARE(select.column_int(0), qint64(0));
    QVERIFY(!select.column_is_null(1));
}

void TestSqliteConnection::step_reports_rows_then_end()
{
    // The recursive query makes its own rows, so no table is needed: it starts at 1 and stops
    // after 3, where i < 3 fails.
    SqliteConnection connection(QStringLiteral("test.sqlite3"));
    SqliteStatement select = connection.prepare(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                       " WHERE i < 3) SELECT i FROM n"));
    QList<qint64> seen;
    while (select.step())
        seen.append(select.column_int(0));
    QCOMPARE(seen, (QList<qint64> {1, 2, 3}));
}

void TestSqliteConnection::failing_statement_throws_extended_code_and_message()
{
    SqliteConnection connection = open_table();
    connection.exec(QStringLiteral("INSERT INTO t VALUES ('a', 1)"));
    SqliteStatement insert = connection.prepare(QStringLiteral("INSERT INTO t VALUES (?, 2)"));
    insert.bind_text(1, QStringLiteral("a"));
    try {
        insert.step();
        QFAIL("a duplicate value was accepted");
    } catch (const SqliteError &error) {
        // The extended code carries the primary one in its low byte: 2067 = 8 * 256 + 19, and 19
        // is SQLITE_CONSTRAINT.
        QCOMPARE(error.code(), SQLITE_CONSTRAINT_UNIQUE);
        QCOMPARE(error.primary_code(), SQLITE_CONSTRAINT);
        QCOMPARE(error.message(), QStringLiteral("UNIQUE constraint failed: t.v"));
    }
}

void TestSqliteConnection::syntax_error_throws()
{
    SqliteConnection connection(QStringLiteral("test.sqlite3"));
    try {
        connection.prepare(QStringLiteral("SELEC 1"));
        QFAIL("a syntax error was accepted");
    } catch (const SqliteError &error) {
        QCOMPARE(error.code(), SQLITE_ERROR);
        // SQLite also names the offending word in this message, so only part of it is compared.
        QVERIFY2(error.message().contains(QStringLiteral("syntax error")), error.what());
    }
    QVERIFY_THROWS_EXCEPTION(SqliteError, connection.exec(QStringLiteral("NOT SQL AT ALL")));
}

void TestSqliteConnection::prepare_refuses_several_statements()
{
    SqliteConnection connection = open_table();
    // SQLite compiles the first statement and hands back the rest as a tail. Without the refusal,
    // the DELETE would be dropped silently.
    QVERIFY_THROWS_EXCEPTION(SqliteError,
                             connection.prepare(QStringLiteral("SELECT 1; DELETE FROM t")));
    // For blank text SQLite reports success but gives no statement, so the wrapper has to turn
    // this case into an error itself.
    QVERIFY_THROWS_EXCEPTION(SqliteError, connection.prepare(QStringLiteral("   ")));
    // A trailing semicolon is still one statement.
    SqliteStatement one = connection.prepare(QStringLiteral("SELECT 1;  \n"));
    QVERIFY(one.step());
}

void TestSqliteConnection::directory_cannot_be_opened()
{
    QVERIFY(QDir().mkdir(QStringLiteral("folder")));
    try {
        SqliteConnection connection(QStringLiteral("folder"));
        QFAIL("a directory was opened as a database");
    } catch (const SqliteError &error) {
        // Comparing the primary code lets any extended variant of SQLITE_CANTOPEN pass.
        QCOMPARE(error.primary_code(), SQLITE_CANTOPEN);
        QCOMPARE(error.message(), QStringLiteral("unable to open database file"));
    }
}

void TestSqliteConnection::file_that_is_not_a_database_throws_sqlite_message()
{
    QFile file(QStringLiteral("notes.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Forty copies of a 39-byte line make 1560 bytes, well past the 100-byte header of a database
    // file.
    file.write(QByteArray("Liste de courses : pain, lait, beurre.\n").repeated(40));
    // Closing flushes the text to disk before SQLite reads the file.
    file.close();

    // The try covers opening and first use together, because SQLite can open a file without
    // reading its header and report the problem only once a statement needs it.
    try {
        SqliteConnection connection(QStringLiteral("notes.txt"));
        connection.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (v TEXT)"));
        QFAIL("a text file was used as a database");
    } catch (const SqliteError &error) {
        QCOMPARE(error.code(), SQLITE_NOTADB);
        QCOMPARE(error.message(), QStringLiteral("file is not a database"));
    }
}

void TestSqliteConnection::transaction_rolls_back_unless_committed()
{
    SqliteConnection connection = open_table();
    {
        // No commit follows, so leaving the block destroys the transaction object, and that must
        // undo the insert.
        SqliteTransaction transaction(connection);
        connection.exec(QStringLiteral("INSERT INTO t VALUES ('dropped', 1)"));
        QVERIFY(connection.in_transaction());
    }
    QVERIFY(!connection.in_transaction());
    QCOMPARE(count(connection), qint64(0));
    {
        SqliteTransaction transaction(connection, SqliteTransaction::Mode::Immediate);
        connection.exec(QStringLiteral("INSERT INTO t VALUES ('kept', 1)"));
        transaction.commit();
    }
    // A separate connection sees only committed rows, so this count shows that the commit reached
    // the file.
    SqliteConnection other(QStringLiteral("test.sqlite3"));
    QCOMPARE(count(other), qint64(1));
}

void TestSqliteConnection::transaction_rolls_back_after_failed_statement()
{
    SqliteConnection connection = open_table();
    connection.exec(QStringLiteral("INSERT INTO t VALUES ('a', 1)"));
    try {
        // Declared inside the try, so unwinding destroys it, and rolls back, before the count is
        // taken.
        SqliteTransaction transaction(connection);
        connection.exec(QStringLiteral("INSERT INTO t VALUES ('b', 2)"));
        // By default a UNIQUE failure undoes only its own statement and leaves the transaction
        // open. Removing 'b' is therefore the job of the rollback.
        connection.exec(QStringLiteral("INSERT INTO t VALUES ('a', 3)"));
        transaction.commit();
        QFAIL("the duplicate was accepted");
    } catch (const SqliteError &) {
    }
    QCOMPARE(count(connection), qint64(1));
}

void TestSqliteConnection::transaction_inside_a_transaction_rolls_back_only_its_own()
{
    SqliteConnection connection = open_table();
    SqliteTransaction outer(connection);
    connection.exec(QStringLiteral("INSERT INTO t VALUES ('outer', 1)"));
    {
        SqliteTransaction inner(connection, SqliteTransaction::Mode::Immediate);
        connection.exec(QStringLiteral("INSERT INTO t VALUES ('dropped', 2)"));
    }
    {
        SqliteTransaction inner(connection);
        connection.exec(QStringLiteral("INSERT INTO t VALUES ('kept', 3)"));
        inner.commit();
    }
    // Committing the inner one wrote nothing to the file: the outer one is still open.
    QVERIFY(connection.in_transaction());
    SqliteConnection other(QStringLiteral("test.sqlite3"));
    QCOMPARE(count(other), qint64(0));
    outer.commit();
    SqliteStatement select = other.prepare(QStringLiteral("SELECT v FROM t ORDER BY n"));
    QStringList stored;
    while (select.step())
        stored.append(select.column_text(0));
    QCOMPARE(stored, QStringList({QStringLiteral("outer"), QStringLiteral("kept")}));
}

void TestSqliteConnection::borrowed_connection_leaves_it_open()
{
    SqliteConnection connection = open_table();
    connection.exec(QStringLiteral("BEGIN"));
    {
        SqliteConnection borrowed = connection.borrow();
        QVERIFY(borrowed.in_transaction());
        borrowed.exec(QStringLiteral("INSERT INTO t VALUES ('x', 1)"));
    }
    QVERIFY(connection.in_transaction());
    connection.exec(QStringLiteral("COMMIT"));
    QCOMPARE(count(connection), qint64(1));
}

void TestSqliteConnection::locked_file_throws_busy()
{
    SqliteConnection holder = open_table();
    // Declared after holder, so it is destroyed first, while the connection it refers to still
    // exists.
    SqliteTransaction lock(holder, SqliteTransaction::Mode::Immediate);
    holder.exec(QStringLiteral("INSERT INTO t VALUES ('held', 1)"));

    // The 0 turns off waiting for the lock, so the error comes at once.
    SqliteConnection waiting(QStringLiteral("test.sqlite3"), 0);
    try {
        waiting.exec(QStringLiteral("INSERT INTO t VALUES ('late', 1)"));
        QFAIL("a locked file was written");
    } catch (const SqliteError &error) {
        QCOMPARE(error.primary_code(), SQLITE_BUSY);
        QCOMPARE(error.message(), QStringLiteral("database is locked"));
    }
}

void TestSqliteConnection::moved_connection_stays_usable()
{
    SqliteConnection first = open_table();
    SqliteConnection second(std::move(first));
    second.exec(QStringLiteral("INSERT INTO t VALUES ('x', 1)"));
    SqliteConnection third(QStringLiteral("other.sqlite3"));
    // The target already has another file open. That file has no table t, so the count succeeds
    // only if the assignment really replaced the connection.
    third = std::move(second);
    QCOMPARE(count(third), qint64(1));
}

QTEST_GUILESS_MAIN(TestSqliteConnection)
#include "test_sqlite_connection.moc"
