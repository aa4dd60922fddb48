/*
 * Tests SqliteQuery, a prepared statement whose values are bound as a pack, either at construction
 * or later through bind. rows, first_row and execute then run it, the first two turning rows into
 * values through a function passed by the caller. The tests mostly look at reuse: whether the same
 * object can run again after a full read, a partial read, a write or a failure. They share one
 * connection to a new table, opened by init and closed by cleanup.
 */
#include "database/sqlite_query.h"
#include "support/temp_workdir.h"

#include <QtTest>

#include <memory>

class TestSqliteQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void binds_pack_in_order_with_its_types();
    void rows_reads_every_row_in_order_and_can_run_again();
    void first_row_resets_so_the_next_read_starts_over();
    void first_row_of_no_row_is_empty();
    void execute_runs_again_with_new_values();
    void reset_after_a_failed_run_makes_it_runnable();

private:
    std::unique_ptr<TempWorkdir> m_workdir;
    std::unique_ptr<SqliteConnection> m_connection;
};

void TestSqliteQuery::init()
{
    m_workdir = std::make_unique<TempWorkdir>();
    m_connection = std::make_unique<SqliteConnection>(QStringLiteral("test.sqlite3"));
    m_connection->exec(QStringLiteral("CREATE TABLE t (v TEXT UNIQUE, n INTEGER)"));
}

void TestSqliteQuery::cleanup()
{
    // The connection goes first, so the database file is closed before the working directory
    // object it was opened under is destroyed.
    m_connection.reset();
    m_workdir.reset();
}

namespace {

// Reads columns 0 and 1, so a query that yields rows to it must select at least two columns.
const auto TYPE_AND_TEXT = [](const SqliteStatement &row) {
    return row.column_text(0) + QLatin1Char('|') + row.column_text(1);
};

} // namespace

void TestSqliteQuery::binds_pack_in_order_with_its_types()
{
    // Numbered parameters let each value appear twice, once for its storage class and once for
    // itself. A QString() bound as NULL would make its whole cell NULL instead of "text:", and the
    // booleans arrive as 1 and 0.
    SqliteQuery select(*m_connection,
                       QStringLiteral("SELECT typeof(?1) || ':' || ?1, typeof(?2) || ':' || ?2,"
                                      " typeof(?3) || ':' || ?3, typeof(?4) || ':' || ?4,"
                                      " typeof(?5) || ':' || ?5, typeof(?6) || ':' || ?6"),
                       QStringLiteral("é😀"), QString(), -7, Q_INT64_C(9007199254740993), true,
                       false);
    const auto cells = select.first_row([](const SqliteStatement &row) {
        QStringList values;
        for (int column = 0; column < row.column_count(); ++column)
            values << row.column_text(column);
        return values;
    });
    QCOMPARE(cells,
             (QStringList {"text:é😀", "text:", "integer:-7", "integer:9007199254740993",
                           "integer:1", "integer:0"}));
}

void TestSqliteQuery::rows_reads_every_row_in_order_and_can_run_again()
{
    m_connection->exec(QStringLiteral("INSERT INTO t VALUES ('a', 1), ('b', 2), ('c', 3)"));
    SqliteQuery select(*m_connection, QStringLiteral("SELECT v, n FROM t WHERE n >= ? ORDER BY n"),
                       2);
    const auto read = [](const SqliteStatement &row) {
        return row.column_text(0) + QString::number(row.column_int(1));
    };
    QCOMPARE(select.rows(read), (QStringList {"b2", "c3"}));
    // Binding again after a complete read needs no explicit reset. The limit 1 lets in all three
    // rows, and 4 lets in none.
    QCOMPARE(select.bind(1).rows(read), (QStringList {"a1", "b2", "c3"}));
    QCOMPARE(select.bind(4).rows(read), QStringList());
}

void TestSqliteQuery::first_row_resets_so_the_next_read_starts_over()
{
    m_connection->exec(QStringLiteral("INSERT INTO t VALUES ('a', 1), ('b', 2)"));
    SqliteQuery select(*m_connection, QStringLiteral("SELECT typeof(v), v FROM t ORDER BY n"));
    QCOMPARE(select.first_row(TYPE_AND_TEXT), std::optional<QString>("text|a"));
    // Two rows match. Without a reset after the first read, this one would go on to "text|b".
    QCOMPARE(select.first_row(TYPE_AND_TEXT), std::optional<QString>("text|a"));
}

void TestSqliteQuery::first_row_of_no_row_is_empty()
{
    SqliteQuery select(*m_connection, QStringLiteral("SELECT v FROM t WHERE v = ?"),
                       QStringLiteral("absent"));
    // The query has one column while the reader wants two, which works because the reader is not
    // called when there is no row.
    QCOMPARE(select.first_row(TYPE_AND_TEXT), std::nullopt);
}

void TestSqliteQuery::execute_runs_again_with_new_values()
{
    SqliteQuery insert(*m_connection, QStringLiteral("INSERT INTO t VALUES (?, ?)"),
                       QStringLiteral("a"), 1);
    insert.execute();
    insert.bind(QStringLiteral("b"), 2).execute();
    // The count covers the latest insert alone, not both runs.
    QCOMPARE(m_connection->changes(), 1);
    // group_concat folds the table into a single cell, so one comparison checks both rows.
    QCOMPARE(SqliteQuery(*m_connection, QStringLiteral("SELECT group_concat(v || n, ',') FROM t"))
                 .first_row([](const SqliteStatement &row) { return row.column_text(0); }),
             std::optional<QString>("a1,b2"));
}

void TestSqliteQuery::reset_after_a_failed_run_makes_it_runnable()
{
    SqliteQuery insert(*m_connection, QStringLiteral("INSERT INTO t VALUES (?, ?)"),
                       QStringLiteral("a"), 1);
    insert.execute();
    try {
        // Binding succeeds; the duplicate is found only when the statement runs.
        insert.bind(QStringLiteral("a"), 2).execute();
        QFAIL("a duplicate value was inserted");
    } catch (const SqliteError &error) {
        QCOMPARE(error.primary_code(), 19); // SQLITE_CONSTRAINT
        QCOMPARE(error.message(), QStringLiteral("UNIQUE constraint failed: t.v"));
    }
    // After a failure the reset is explicit. SQLite's own reset returns the error of the failed
    // run once more, so this call must not throw for it: nothing here would catch it.
    insert.reset();
    insert.bind(QStringLiteral("b"), 3).execute();
    QCOMPARE(m_connection->changes(), 1);
}

QTEST_GUILESS_MAIN(TestSqliteQuery)
#include "test_sqlite_query.moc"
