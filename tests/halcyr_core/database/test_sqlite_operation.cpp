/*
 * Checks that sqlite_operation wraps work on a connection in one transaction: committed when the
 * body returns, rolled back when it throws. run takes either a temporary connection or one the
 * caller keeps; execute and rows cover the single-statement cases. Results are judged from outside
 * the operation, through stored, which reads the table over its own connection, and
 * other_connection_can_write, which probes the write lock.
 */
#include "database/sqlite_operation.h"
#include "support/temp_workdir.h"

#include <QtTest>

#include <memory>
#include <stdexcept>

class TestSqliteOperation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void run_commits_and_returns_the_body_value();
    void run_rolls_back_and_rethrows_the_failure_unchanged();
    void run_on_a_borrowed_connection_leaves_it_open_and_idle();
    void immediate_mode_takes_the_write_lock_at_once();
    void deferred_mode_takes_no_lock_before_a_statement();
    void execute_is_one_committed_operation();
    void rows_is_one_operation_reading_every_row();

private:
    static inline const QString PATH = QStringLiteral("test.sqlite3");
    std::unique_ptr<TempWorkdir> m_workdir;
    static QStringList stored();
    // True when a second connection can write right now (no wait for the lock).
    static bool other_connection_can_write();
};

void TestSqliteOperation::init()
{
    m_workdir = std::make_unique<TempWorkdir>();
    // The temporary connection closes at the end of this statement, so a test starts with the
    // table in place and no lock left by the setup.
    SqliteConnection(PATH).exec(QStringLiteral("CREATE TABLE t (v TEXT UNIQUE)"));
}

void TestSqliteOperation::cleanup()
{
    m_workdir.reset();
}

// A new connection sees only what was committed. Sorting by v makes the result independent of
// insertion order.
QStringList TestSqliteOperation::stored()
{
    SqliteConnection connection(PATH);
    return SqliteQuery(connection, QStringLiteral("SELECT v FROM t ORDER BY v"))
        .rows([](const SqliteStatement &row) { return row.column_text(0); });
}

bool TestSqliteOperation::other_connection_can_write()
{
    SqliteConnection other(PATH, 0);
    try {
        // BEGIN IMMEDIATE asks for the write lock without changing data, and the ROLLBACK in the
        // same call gives it back, so a successful probe leaves no trace.
        other.exec(QStringLiteral("BEGIN IMMEDIATE; ROLLBACK"));
        return true;
    } catch (const SqliteError &error) {
        // Only a busy file counts as "cannot write". Any other error is passed on, so it fails the
        // test instead of passing for a held lock.
        if (error.primary_code() != 5) // SQLITE_BUSY
            throw;
        return false;
    }
}

void TestSqliteOperation::run_commits_and_returns_the_body_value()
{
    const qint64 id = sqlite_operation::run(SqliteConnection(PATH), [](SqliteConnection &open) {
        SqliteQuery(open, QStringLiteral("INSERT INTO t VALUES (?)"), QStringLiteral("a"))
            .execute();
        // Read inside the body because the temporary connection does not outlive the full
        // expression; run hands the value out.
        return open.last_insert_rowid();
    });
    QCOMPARE(id, qint64(1));
    QCOMPARE(stored(), QStringList {"a"});
}

void TestSqliteOperation::run_rolls_back_and_rethrows_the_failure_unchanged()
{
    try {
        sqlite_operation::run(SqliteConnection(PATH), [](SqliteConnection &open) {
            SqliteQuery insert(open, QStringLiteral("INSERT INTO t VALUES (?)"),
                               QStringLiteral("a"));
            insert.execute();
            // The same bound value runs a second time and breaks the UNIQUE rule. The first insert
            // had succeeded, so the empty table below proves the rollback.
            insert.execute();
        });
        QFAIL("the duplicate insert did not throw");
    } catch (const SqliteError &error) {
        QCOMPARE(error.code(), 2067); // SQLITE_CONSTRAINT_UNIQUE
        QCOMPARE(error.message(), QStringLiteral("UNIQUE constraint failed: t.v"));
    }
    QCOMPARE(stored(), QStringList());

    // The rollback must not depend on the exception coming from SQLite: another type also undoes
    // the insert and reaches the caller with its type kept.
    QVERIFY_THROWS_EXCEPTION(
        std::length_error,
        sqlite_operation::run(SqliteConnection(PATH), [](SqliteConnection &open) {
            open.exec(QStringLiteral("INSERT INTO t VALUES ('b')"));
            throw std::length_error("trop long");
        }));
    QCOMPARE(stored(), QStringList());
}

void TestSqliteOperation::run_on_a_borrowed_connection_leaves_it_open_and_idle()
{
    SqliteConnection connection(PATH);
    for (const char *value : {"a", "b"}) {
        sqlite_operation::run(connection, [&](SqliteConnection &open) {
            // The body must get the caller's own connection, not a copy. A failing QCOMPARE here
            // leaves only the lambda, not the test.
            QCOMPARE(&open, &connection);
            SqliteQuery(open, QStringLiteral("INSERT INTO t VALUES (?)"), QString::fromUtf8(value))
                .execute();
        });
        // SQLite refuses a BEGIN inside an open transaction, so the second pass of the loop also
        // relies on this.
        QVERIFY(!connection.in_transaction());
    }
    QCOMPARE(stored(), (QStringList {"a", "b"}));
}

void TestSqliteOperation::immediate_mode_takes_the_write_lock_at_once()
{
    // The body runs no SQL on its connection, so a lock seen by the probe can only come from the
    // start of the transaction.
    const bool could_write
        = sqlite_operation::run(SqliteConnection(PATH), sqlite_operation::Mode::Immediate,
                                [](SqliteConnection &) { return other_connection_can_write(); });
    QVERIFY(!could_write);
    // Once run has returned, the lock must be free again.
    QVERIFY(other_connection_can_write());
}

void TestSqliteOperation::deferred_mode_takes_no_lock_before_a_statement()
{
    // No mode is given, so this also fixes the default: the transaction is open, yet another
    // connection can still write.
    QVERIFY(sqlite_operation::run(SqliteConnection(PATH),
                                  [](SqliteConnection &) { return other_connection_can_write(); }));
}

void TestSqliteOperation::execute_is_one_committed_operation()
{
    sqlite_operation::execute(SqliteConnection(PATH), QStringLiteral("INSERT INTO t VALUES (?)"),
                              QStringLiteral("a"));
    QCOMPARE(stored(), QStringList {"a"});
    QVERIFY(other_connection_can_write());
}

void TestSqliteOperation::rows_is_one_operation_reading_every_row()
{
    SqliteConnection(PATH).exec(QStringLiteral("INSERT INTO t VALUES ('b'), ('a'), ('c')"));
    // The row reader comes before the bound values. With 'a' bound, v > 'a' leaves b and c, and
    // ORDER BY sets their order, not the insertion.
    const QStringList values = sqlite_operation::rows(
        SqliteConnection(PATH), QStringLiteral("SELECT v FROM t WHERE v > ? ORDER BY v"),
        [](const SqliteStatement &row) { return row.column_text(0); }, QStringLiteral("a"));
    QCOMPARE(values, (QStringList {"b", "c"}));
}

QTEST_GUILESS_MAIN(TestSqliteOperation)
#include "test_sqlite_operation.moc"
