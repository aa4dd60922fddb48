/*
 * Tests the queue that runs database operations one after another on a thread of its own. Tests
 * post closures and receive tickets, then wait with drain(), poll has_run() or let the writer be
 * destroyed, and finally read the file with raw SQL to see what ran and in which order. Failures
 * and idle notices come back as signals that need the event loop of the test's thread. A Gate
 * holds the writer inside one operation, so that the state of a busy queue can be examined without
 * guessing at timing.
 */
#include "database/database_manager.h"
#include "database/database_writer.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

const QString DB = QStringLiteral("data/test.sqlite3");

QString email(int n)
{
    return QStringLiteral("contact%1@site.fr").arg(n);
}

// The stored e-mails in the order they were inserted.
QStringList stored_emails()
{
    return raw_sqlite::column(DB, QStringLiteral("SELECT email FROM collected_emails ORDER BY id"));
}

// An operation that waits until the test opens the gate (at the latest when the gate is
// destroyed, so that a failed check never leaves the writer's thread waiting).
class Gate
{
public:
    Gate() = default;
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;
    // Opening twice would make set_value() throw out of a destructor and end the program, hence
    // the flag. Tests declare the gate after the writer, so it is destroyed first and releases the
    // thread that the writer's destructor then waits for.
    ~Gate()
    {
        if (!m_open)
            open();
    }

    DatabaseWriter::Operation blocker()
    {
        // Call once per gate, since a promise gives out its future only once. share() makes the
        // future copyable, so the lambda can be copied as an Operation, and keeps the state alive
        // by itself. m_started is held by pointer, so the gate must still exist when the operation
        // starts.
        return [opened = m_opened.get_future().share(), started = &m_started] {
            started->set_value();
            opened.wait();
        };
    }
    // Also callable only once. On return the operation is running and not merely queued, which
    // makes the counts checked afterwards predictable.
    void wait_until_blocking() { m_started.get_future().wait(); }
    void open()
    {
        m_open = true;
        m_opened.set_value();
    }

private:
    bool m_open = false;
    std::promise<void> m_opened;
    std::promise<void> m_started;
};

} // namespace

// Lets an Operation be the type of a test data column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(DatabaseWriter::Operation)

class TestDatabaseWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void writes_in_the_order_posted_each_its_own_commit();
    void a_failure_reaches_the_owner_thread_and_later_operations_run_data();
    void a_failure_reaches_the_owner_thread_and_later_operations_run();
    void tickets_say_what_has_run_without_waiting();
    void destruction_writes_everything_still_queued();
    void drain_is_bounded_when_an_operation_is_stuck();

private:
    DatabaseWriter::Operation add_email(int n)
    {
        // Copies the shared pointer, so the manager lives as long as a queued operation needs it.
        // The call itself happens on the writer's thread.
        return [db = m_db, n] { db->add_collected_email(email(n), QString(), QString()); };
    }

    std::unique_ptr<TempWorkdir> m_workdir;
    std::shared_ptr<DatabaseManager> m_db;
};

void TestDatabaseWriter::init()
{
    m_workdir = std::make_unique<TempWorkdir>();
    m_db = std::make_shared<DatabaseManager>(DB);
}

void TestDatabaseWriter::cleanup()
{
    m_db.reset();
    m_workdir.reset();
}

void TestDatabaseWriter::writes_in_the_order_posted_each_its_own_commit()
{
    DatabaseWriter writer;
    QList<bool> idle_when_drained;
    connect(&writer, &DatabaseWriter::drained, this, [&] {
        QCOMPARE(QThread::currentThread(), thread());
        // The writer can catch up between two posts and announce it several times, and by the time
        // a notice is delivered more work may be waiting. So only the last entry has to be true.
        idle_when_drained.append(writer.idle());
    });
    QStringList expected;
    // Posted while the writer is already busy with the first ones.
    for (int n = 1; n <= 120; ++n) {
        writer.post(QStringLiteral("Enregistrement du contact"), add_email(n));
        expected.append(email(n));
    }
    QVERIFY(writer.drain(QDeadlineTimer(60000)));
    QCOMPARE(stored_emails(), expected);
    QVERIFY(writer.idle());
    QCOMPARE(writer.pending(), 0u);
    // The owner hears of it from its event loop; the last notice finds the writer idle.
    QTRY_VERIFY(!idle_when_drained.isEmpty() && idle_when_drained.last());
    // Each post left its own row behind an ordinary commit: no transaction is left open.
    QVERIFY(!QFile::exists(DB + QStringLiteral("-journal")));
}

void TestDatabaseWriter::a_failure_reaches_the_owner_thread_and_later_operations_run_data()
{
    QTest::addColumn<DatabaseWriter::Operation>("failing");
    QTest::addColumn<QString>("error");

    // One row for each way to fail: an SqliteError gives SQLite's own message, a standard
    // exception its what() text, and a thrown int, which carries no text, a fixed phrase.
    QTest::newRow("SQLite failure") << DatabaseWriter::Operation([] {
        SqliteConnection(DB).exec(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
    }) << QStringLiteral("no such table: nowhere");
    QTest::newRow("standard exception")
        << DatabaseWriter::Operation([] { throw std::runtime_error("disque plein"); })
        << QStringLiteral("disque plein");
    QTest::newRow("anything else thrown")
        << DatabaseWriter::Operation([] { throw 42; }) << QStringLiteral("erreur inconnue");
}

void TestDatabaseWriter::a_failure_reaches_the_owner_thread_and_later_operations_run()
{
    QFETCH(DatabaseWriter::Operation, failing);
    QFETCH(QString, error);

    DatabaseWriter writer;
    QList<QStringList> reports;
    connect(&writer, &DatabaseWriter::failed, this, [&](const QString &what, const QString &why) {
        QCOMPARE(QThread::currentThread(), thread());
        reports.append({what, why});
    });
    writer.post(QStringLiteral("Enregistrement du contact"), add_email(1));
    // The failure sits between two good writes, so both the one before and the one after it must
    // survive.
    writer.post(QStringLiteral("Enregistrement de la recherche"), failing);
    writer.post(QStringLiteral("Enregistrement du contact"), add_email(2));
    QVERIFY(writer.drain(QDeadlineTimer(30000)));

    QCOMPARE(stored_emails(), QStringList({email(1), email(2)}));
    QVERIFY(reports.isEmpty()); // delivered by the owner's event loop, never on the writer
    QTRY_COMPARE(reports,
                 (QList<QStringList> {{QStringLiteral("Enregistrement de la recherche"), error}}));
}

void TestDatabaseWriter::tickets_say_what_has_run_without_waiting()
{
    DatabaseWriter writer;
    Gate gate;
    QCOMPARE(writer.mark(), 0u);
    QVERIFY(writer.idle());
    // Tickets start at 1, so 0 stands for nothing posted yet and counts as run.
    QVERIFY(writer.has_run(0));

    const DatabaseWriter::Ticket first = writer.post(QStringLiteral("blocage"), gate.blocker());
    const DatabaseWriter::Ticket second
        = writer.post(QStringLiteral("Enregistrement du contact"), add_email(1));
    QCOMPARE(first, 1u);
    QCOMPARE(second, 2u);
    QCOMPARE(writer.mark(), second);
    gate.wait_until_blocking();

    QVERIFY(!writer.has_run(first)); // running, not ended
    QVERIFY(!writer.has_run(second));
    QVERIFY(!writer.idle());
    // The running operation counts as pending beside the queued one.
    QCOMPARE(writer.pending(), 2u);

    gate.open();
    QTRY_VERIFY(writer.has_run(second));
    // What has run is readable at once.
    QCOMPARE(stored_emails(), QStringList {email(1)});
    QVERIFY(writer.idle());
    // Asked right after posting, while the operation still sleeps: has_run() must answer false at
    // once instead of waiting for it.
    QVERIFY(!writer.has_run(writer.post(QStringLiteral("blocage"), [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    })));
}

void TestDatabaseWriter::destruction_writes_everything_still_queued()
{
    QStringList expected;
    {
        // No drain() here: the end of this block destroys the writer, and its destructor must
        // finish the 60 writes before returning.
        DatabaseWriter writer;
        for (int n = 1; n <= 60; ++n) {
            writer.post(QStringLiteral("Enregistrement du contact"), add_email(n));
            expected.append(email(n));
        }
    }
    QCOMPARE(stored_emails(), expected);
}

void TestDatabaseWriter::drain_is_bounded_when_an_operation_is_stuck()
{
    DatabaseWriter writer;
    Gate gate;
    writer.post(QStringLiteral("Enregistrement du contact"), add_email(1));
    writer.post(QStringLiteral("disque bloqué"), gate.blocker());
    writer.post(QStringLiteral("Enregistrement du contact"), add_email(2));
    writer.post(QStringLiteral("Enregistrement du contact"), add_email(3));
    gate.wait_until_blocking();

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!writer.drain(QDeadlineTimer(150)));
    // The lower limit is slightly under 150 ms to allow for coarse timers; the upper one only
    // proves that drain() gave up instead of waiting for the gate.
    QVERIFY(clock.elapsed() >= 140);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

    // Contacts 2 and 3 are dropped. The running operation cannot be withdrawn, so it remains as
    // the one pending.
    QCOMPARE(writer.discard(), 2u);
    QCOMPARE(writer.pending(), 1u); // the stuck one still runs
    QVERIFY(!writer.idle());
    gate.open();
    QVERIFY(writer.drain(QDeadlineTimer(30000)));
    // Dropped operations do not hold the ticket count back: the latest mark is reached although
    // two of them never ran.
    QVERIFY(writer.has_run(writer.mark()));
    QCOMPARE(stored_emails(), QStringList {email(1)});

    // The writer goes on after a discard.
    writer.post(QStringLiteral("Enregistrement du contact"), add_email(4));
    QVERIFY(writer.drain(QDeadlineTimer(30000)));
    QCOMPARE(stored_emails(), QStringList({email(1), email(4)}));
}

QTEST_GUILESS_MAIN(TestDatabaseWriter)
#include "test_database_writer.moc"
