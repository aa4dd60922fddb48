#include "database/database_manager.h"
#include "database/database_writer.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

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

// Write transactions committed to the file so far: the file change counter of its header,
// which SQLite raises once per commit that changed the file (rollback journal).
quint32 commits()
{
    QFile file(DB);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(24))
        return 0;
    const QByteArray counter = file.read(4);
    return qFromBigEndian<quint32>(counter.constData());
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

Q_DECLARE_METATYPE(DatabaseWriter::Operation)
using Reports = QList<QStringList>;

class TestDatabaseWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void writes_in_the_order_posted();
    void operations_queued_together_share_one_commit_data();
    void operations_queued_together_share_one_commit();
    void a_failure_rolls_back_only_its_own_writes_data();
    void a_failure_rolls_back_only_its_own_writes();
    void tickets_say_what_has_run_without_waiting();
    void an_operation_counts_as_run_once_committed();
    void destruction_writes_everything_still_queued();
    void drain_is_bounded_when_an_operation_is_stuck();

private:
    DatabaseWriter::Operation add_email(int n)
    {
        return [db = m_db, n] { db->add_collected_email(email(n), QString(), QString()); };
    }
    // Holds the writer on an operation of its own until the returned gate opens, so that
    // everything posted meanwhile waits in the queue for the next transaction.
    static std::unique_ptr<Gate> hold(DatabaseWriter &writer)
    {
        auto gate = std::make_unique<Gate>();
        writer.post(QStringLiteral("blocage"), gate->blocker());
        gate->wait_until_blocking();
        return gate;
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

void TestDatabaseWriter::writes_in_the_order_posted()
{
    DatabaseWriter writer;
    QList<bool> idle_when_drained;
    connect(&writer, &DatabaseWriter::drained, this, [&] {
        QCOMPARE(QThread::currentThread(), thread());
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
    // Every transaction was committed: none is left open.
    QVERIFY(!QFile::exists(DB + QStringLiteral("-journal")));
}

void TestDatabaseWriter::operations_queued_together_share_one_commit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("each_ms");
    QTest::addColumn<int>("largest");
    QTest::addColumn<int>("most_commits");

    // Quick operations: at most BATCH_OPERATIONS per commit (fewer only on a machine so
    // slow that BATCH_MS ends a transaction first).
    QTest::newRow("bounded by count") << 600 << 0 << DatabaseWriter::BATCH_OPERATIONS << 60;
    // 30 ms each: the third starts after BATCH_MS, in the next transaction.
    QTest::newRow("bounded by time") << 6 << 30 << 2 << 6;
}

void TestDatabaseWriter::operations_queued_together_share_one_commit()
{
    QFETCH(int, count);
    QFETCH(int, each_ms);
    QFETCH(int, largest);
    QFETCH(int, most_commits);

    DatabaseWriter writer;
    const quint32 before = commits();
    // What each operation found as the file's commit count: the same for the operations of
    // one transaction. Written on the writer's thread, read once it has drained.
    auto seen = std::make_shared<std::vector<quint32>>();
    QStringList expected;
    {
        const std::unique_ptr<Gate> gate = hold(writer);
        for (int n = 1; n <= count; ++n) {
            writer.post(QStringLiteral("Enregistrement du contact"),
                        [write = add_email(n), each_ms, seen] {
                            seen->push_back(commits());
                            write();
                            std::this_thread::sleep_for(std::chrono::milliseconds(each_ms));
                        });
            expected.append(email(n));
        }
    }
    QVERIFY(writer.drain(QDeadlineTimer(60000)));
    QCOMPARE(stored_emails(), expected);

    QList<int> batches; // the number of operations of each transaction, in order
    for (std::size_t i = 0; i < seen->size(); ++i) {
        if (i == 0 || (*seen)[i] != (*seen)[i - 1])
            batches.append(0);
        ++batches.last();
    }
    QStringList sizes;
    for (int size : batches)
        sizes.append(QString::number(size));
    const QString shown = sizes.join(u' ');
    QCOMPARE(commits() - before, quint32(batches.size()));
    QVERIFY2(*std::max_element(batches.begin(), batches.end()) <= largest, qPrintable(shown));
    QVERIFY2(batches.size() >= (count + largest - 1) / largest, qPrintable(shown));
    QVERIFY2(batches.size() <= most_commits, qPrintable(shown));
}

void TestDatabaseWriter::a_failure_rolls_back_only_its_own_writes_data()
{
    QTest::addColumn<DatabaseWriter::Operation>("failing");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<QList<bool>>("outcomes");

    const QString contact = QStringLiteral("Enregistrement du contact");
    const QString search = QStringLiteral("Enregistrement de la recherche");
    // Each failing operation first stores an e-mail of its own, which must not stay.
    const auto writing_then = [](std::function<void(DatabaseManager &)> fail) {
        return DatabaseWriter::Operation([fail] {
            DatabaseManager db(DB);
            db.add_collected_email(email(99), QString(), QString());
            fail(db);
        });
    };
    const QStringList both {email(1), email(2)};
    const QList<bool> middle_failed {true, false, true};

    QTest::newRow("SQLite failure") << writing_then([](DatabaseManager &db) {
        db.connect().exec(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
    }) << both << Reports {{search, QStringLiteral("no such table: nowhere")}}
                                    << middle_failed;
    QTest::newRow("standard exception")
        << writing_then([](DatabaseManager &) { throw std::runtime_error("disque plein"); }) << both
        << Reports {{search, QStringLiteral("disque plein")}} << middle_failed;
    QTest::newRow("anything else thrown")
        << writing_then([](DatabaseManager &) { throw 42; }) << both
        << Reports {{search, QStringLiteral("erreur inconnue")}} << middle_failed;
    // A failure that ends the whole transaction (as a full disk can) takes the earlier
    // operations with it; the later ones go on in a new one.
    const QString lost = QStringLiteral("annulée par l'échec de « %1 »").arg(search);
    QTest::newRow("transaction ended")
        << writing_then([](DatabaseManager &db) {
               db.connect().exec(QStringLiteral("ROLLBACK"));
               throw std::runtime_error("disque plein");
           })
        << QStringList {email(2)}
        << Reports {{contact, lost}, {search, QStringLiteral("disque plein")}}
        << QList<bool> {false, false, true};
    QTest::newRow("transaction ended, failure caught")
        << writing_then([](DatabaseManager &db) { db.connect().exec(QStringLiteral("ROLLBACK")); })
        << QStringList {email(2)}
        << Reports {{contact, lost}, {search, QStringLiteral("transaction interrompue")}}
        << QList<bool> {false, false, true};
}

void TestDatabaseWriter::a_failure_rolls_back_only_its_own_writes()
{
    QFETCH(DatabaseWriter::Operation, failing);
    QFETCH(QStringList, stored);
    QFETCH(Reports, reports);
    QFETCH(QList<bool>, outcomes);

    DatabaseWriter writer;
    Reports reported;
    QList<bool> told;
    connect(&writer, &DatabaseWriter::failed, this, [&](const QString &what, const QString &why) {
        QCOMPARE(QThread::currentThread(), thread());
        reported.append({what, why});
    });
    const auto tell = [&](bool written) {
        QCOMPARE(QThread::currentThread(), thread());
        told.append(written);
    };
    {
        // The three in one transaction.
        const std::unique_ptr<Gate> gate = hold(writer);
        writer.post(QStringLiteral("Enregistrement du contact"), add_email(1), tell);
        writer.post(QStringLiteral("Enregistrement de la recherche"), failing, tell);
        writer.post(QStringLiteral("Enregistrement du contact"), add_email(2), tell);
    }
    QVERIFY(writer.drain(QDeadlineTimer(30000)));

    QCOMPARE(stored_emails(), stored);
    QVERIFY(reported.isEmpty()); // delivered by the owner's event loop, never on the writer
    QTRY_COMPARE(told.size(), 3);
    QCOMPARE(told, outcomes);
    QCOMPARE(reported, reports);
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

void TestDatabaseWriter::an_operation_counts_as_run_once_committed()
{
    DatabaseWriter writer;
    QList<bool> told;
    Gate stuck;
    DatabaseWriter::Ticket written;
    {
        const std::unique_ptr<Gate> gate = hold(writer);
        written = writer.post(QStringLiteral("Enregistrement du contact"), add_email(1),
                              [&](bool stored) { told.append(stored); });
        writer.post(QStringLiteral("disque bloqué"), stuck.blocker());
    }
    // The e-mail is in the transaction, not yet in the file.
    stuck.wait_until_blocking();
    QVERIFY(!writer.has_run(written));
    QCOMPARE(writer.pending(), 2u);
    QCOMPARE(stored_emails(), QStringList());
    QTest::qWait(50);
    QVERIFY(told.isEmpty());

    stuck.open();
    QTRY_VERIFY(writer.has_run(written));
    QCOMPARE(stored_emails(), QStringList {email(1)});
    QTRY_COMPARE(told, QList<bool> {true});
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
    bool told = false;
    writer.post(QStringLiteral("Enregistrement du contact"), add_email(1));
    QVERIFY(writer.drain(QDeadlineTimer(30000)));
    writer.post(QStringLiteral("disque bloqué"), gate.blocker());
    writer.post(QStringLiteral("Enregistrement du contact"), add_email(2),
                [&](bool) { told = true; });
    writer.post(QStringLiteral("Enregistrement du contact"), add_email(3));
    gate.wait_until_blocking();

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!writer.drain(QDeadlineTimer(150)));
    QVERIFY(clock.elapsed() >= 140);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(writer.discard(), 2u);
    QCOMPARE(writer.pending(), 1u); // the stuck one still runs
    QVERIFY(!writer.idle());
    gate.open();
    QVERIFY(writer.drain(QDeadlineTimer(30000)));
    QVERIFY(writer.has_run(writer.mark()));
    QCOMPARE(stored_emails(), QStringList {email(1)});
    QCoreApplication::processEvents();
    QVERIFY(!told); // a dropped operation has no outcome

    // The writer goes on after a discard.
    writer.post(QStringLiteral("Enregistrement du contact"), add_email(4));
    QVERIFY(writer.drain(QDeadlineTimer(30000)));
    QCOMPARE(stored_emails(), QStringList({email(1), email(4)}));
}

QTEST_GUILESS_MAIN(TestDatabaseWriter)
#include "test_database_writer.moc"
