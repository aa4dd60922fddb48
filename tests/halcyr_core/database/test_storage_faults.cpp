/*
 * Puts DatabaseManager and SqliteConnection through storage trouble: a database that cannot grow,
 * a write lock held elsewhere and a damaged file at start. A full disk is simulated with a page
 * limit, set through a hook that SQLite runs on new connections or directly on one connection.
 * After a failure the tests compare the error with SQLite's own, then read the file again, often
 * through the raw_sqlite helpers, to see that earlier data is unchanged. init builds a new manager
 * for each test, and cleanup also clears the process-wide page limit.
 */
#include "database/database_manager.h"
#include "support/lock_holder.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <memory>

namespace sq = raw_sqlite;

namespace {

// Page limit given to every connection the process opens (0: none). SQLite offers no other
// way to reach the connections that DatabaseManager opens for itself.
std::atomic<int> page_limit {0};

// SQLite calls this while opening a connection. With the limit at 0 it changes nothing, and the
// connection keeps SQLite's default.
int apply_page_limit(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    if (const int limit = page_limit.load()) {
        // max_page_count belongs to the connection and is not saved in the file, so it has to be
        // set again on each new one.
        const QByteArray sql = "PRAGMA max_page_count = " + QByteArray::number(limit);
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    // An error returned from here would make the opening of the connection fail.
    return SQLITE_OK;
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    // The marker keeps an unreadable file from passing for an empty one in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Truncate matters when the new content is shorter: the tail of the old file would otherwise
    // remain. A failing QVERIFY leaves this helper only, and the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class TestStorageFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void new_connection_settings();
    void full_database_rolls_back_and_stays_sound();
    void full_database_rolls_back_the_whole_transaction();
    void write_lock_held_elsewhere_is_reported_after_the_busy_timeout();
    void write_lock_released_in_time_lets_the_operation_through();
    void damaged_file_at_start_is_refused_and_left_as_it_is_data();
    void damaged_file_at_start_is_refused_and_left_as_it_is();

private:
    std::unique_ptr<TempWorkdir> m_workdir;
    std::unique_ptr<DatabaseManager> m_db;
    // Valid only between init and cleanup, while m_db exists.
    QString path() const { return m_db->db_path(); }
};

void TestStorageFaults::initTestCase()
{
    // SQLite declares the parameter as a function without arguments but calls it with three, hence
    // the cast. The registration holds for the whole process, so once is enough, and it affects
    // only connections opened afterwards.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&apply_page_limit));
}

void TestStorageFaults::init()
{
    m_workdir = std::make_unique<TempWorkdir>();
    m_db = std::make_unique<DatabaseManager>(QStringLiteral("data/test.sqlite3"));
}

void TestStorageFaults::cleanup()
{
    // Cleared here as well as in the test, because a failed check returns early and would leave
    // the limit on for the next test.
    page_limit = 0;
    m_db.reset();
    m_workdir.reset();
}

void TestStorageFaults::new_connection_settings()
{
    SqliteConnection connection = m_db->connect();
    // Returns the first column as text, so numeric settings are compared as strings too.
    const auto pragma = [&](const char *name) {
        SqliteStatement statement = connection.prepare(QStringLiteral("PRAGMA %1").arg(name));
        statement.step();
        return statement.column_text(0);
    };
    // In this mode a write transaction keeps its undo data in a file named after the database plus
    // "-journal" and deletes it at the end. The checks for a leftover journal rest on that.
    QCOMPARE(pragma("journal_mode"), QStringLiteral("delete"));
    // SQLite reports this setting as a number; 2 is FULL.
    QCOMPARE(pragma("synchronous"), QStringLiteral("2"));
    QCOMPARE(pragma("busy_timeout"), QString::number(SqliteConnection::BUSY_TIMEOUT_MS));
    QVERIFY(!connection.read_only());
}

void TestStorageFaults::full_database_rolls_back_and_stays_sound()
{
    for (int i = 0; i < 20; ++i)
        m_db->add_collected_email(QStringLiteral("c%1@site.fr").arg(i), "https://site.fr",
                                  "site.fr");
    m_db->add_result(1, "Premier", "https://site.fr/1", QString(2000, QLatin1Char('a')));
    const QList<QStringList> emails_before = sq::rows(path(), "SELECT * FROM collected_emails");
    const QList<QStringList> results_before = sq::rows(path(), "SELECT * FROM results");
    // Taken after the rows above are stored, so the limit equals the present size and leaves no
    // page to add.
    const int pages = sq::value(path(), "PRAGMA page_count").toInt();

    // The file may not grow: a row that needs new pages cannot be stored.
    page_limit = pages;
    // At 4096 bytes a page, 20000 bytes need about five pages, so the row cannot fit into space
    // left in existing ones.
    const QString large(20000, QLatin1Char('b'));
    try {
        m_db->add_result(1, "Trop grand", "https://site.fr/2", large);
        QFAIL("a row was stored beyond the page limit");
    } catch (const SqliteError &error) {
        QCOMPARE(error.primary_code(), SQLITE_FULL);
        QCOMPARE(error.message(), QStringLiteral("database or disk is full"));
    }
    QCOMPARE(sq::value(path(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    QCOMPARE(sq::value(path(), "PRAGMA page_count").toInt(), pages);
    QCOMPARE(sq::rows(path(), "SELECT * FROM collected_emails"), emails_before);
    QCOMPARE(sq::rows(path(), "SELECT * FROM results"), results_before);
    // A journal still present would mean that the rollback had not finished.
    QVERIFY(!QFile::exists(path() + "-journal"));

    // Once there is room again, the same operation goes through.
    page_limit = 0;
    m_db->add_result(1, "Trop grand", "https://site.fr/2", large);
    // The row stored before the fault and the one just added: the refused attempt left nothing
    // behind.
    QCOMPARE(sq::value(path(), "SELECT COUNT(*) FROM results"), QStringLiteral("2"));
    QCOMPARE(sq::value(path(), "PRAGMA integrity_check"), QStringLiteral("ok"));
}

void TestStorageFaults::full_database_rolls_back_the_whole_transaction()
{
    m_db->add_collected_address("1 rue A 75001 Paris", "", "");
    SqliteConnection connection = m_db->connect();
    SqliteStatement count_pages = connection.prepare(QStringLiteral("PRAGMA page_count"));
    count_pages.step();
    // The limit is set directly because this test writes through its own connection. The
    // page_limit hook would act only on connections opened later.
    connection.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(count_pages.column_int(0)));
    try {
        SqliteTransaction transaction(connection);
        connection.exec(QStringLiteral("INSERT INTO collected_addresses (address, created_at)"
                                       " VALUES ('2 rue B 75002 Paris', 'x')"));
        SqliteStatement insert = connection.prepare(QStringLiteral(
            "INSERT INTO collected_addresses (address, created_at) VALUES (?, 'x')"));
        // The first insert is small; this one, at 50000 bytes, is what exceeds the limit.
        insert.bind_text(1, QString(50000, QLatin1Char('c')));
        insert.step();
        transaction.commit();
        QFAIL("the transaction grew the file beyond its limit");
    } catch (const SqliteError &error) {
        QCOMPARE(error.primary_code(), SQLITE_FULL);
    }
    // On a full database SQLite may end the transaction by itself, so the transaction object has
    // to cope with both cases when it is destroyed.
    QVERIFY(!connection.in_transaction());
    // The small row must be gone as well, although its own insert had succeeded.
    QCOMPARE(m_db->list_collected_addresses(), QStringList {"1 rue A 75001 Paris"});
    QCOMPARE(sq::value(path(), "PRAGMA integrity_check"), QStringLiteral("ok"));
}

void TestStorageFaults::write_lock_held_elsewhere_is_reported_after_the_busy_timeout()
{
    m_db->add_collected_email("garde@site.fr", "https://site.fr", "site.fr");
    // Held far longer than the busy timeout, so the wait cannot end by the lock being released.
    LockHolder holder(path(), 60000);
    QVERIFY(holder.holding());

    QElapsedTimer clock;
    clock.start();
    try {
        m_db->add_collected_email("nouveau@site.fr", "https://site.fr", "site.fr");
        QFAIL("a locked file was written");
    } catch (const SqliteError &error) {
        QCOMPARE(error.primary_code(), SQLITE_BUSY);
        QCOMPARE(error.message(), QStringLiteral("database is locked"));
    }
    const qint64 waited = clock.elapsed();
    // The lower bound shows that the call really waited and leaves 50 ms for timer rounding. The
    // upper one leaves 1500 ms for a slow machine, yet still catches a second full wait if the
    // timeout is longer than that.
    QVERIFY2(waited >= SqliteConnection::BUSY_TIMEOUT_MS - 50, qPrintable(QString::number(waited)));
    QVERIFY2(waited < SqliteConnection::BUSY_TIMEOUT_MS + 1500,
             qPrintable(QString::number(waited)));
    // Reading still works while the other connection only holds its reserved lock.
    QCOMPARE(m_db->list_collected_emails(), QStringList {"garde@site.fr"});
}

void TestStorageFaults::write_lock_released_in_time_lets_the_operation_through()
{
    QElapsedTimer clock;
    // Started before the holder, so the elapsed time covers its start-up as well as the 300 ms of
    // the lock.
    clock.start();
    {
        LockHolder holder(path(), 300);
        QVERIFY(holder.holding());
        m_db->add_collected_email("patient@site.fr", "https://site.fr", "site.fr");
        QVERIFY(clock.elapsed() >= 250);
    }
    QCOMPARE(m_db->list_collected_emails(), QStringList {"patient@site.fr"});
    QCOMPARE(m_db->list_collected_phones(), QStringList {"01 02 03 04 05"});
}

void TestStorageFaults::damaged_file_at_start_is_refused_and_left_as_it_is_data()
{
    // A name chooses a kind of damage in the test; any other text is read as the number of bytes
    // to keep.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const QString not_a_database = QStringLiteral("file is not a database");
    const QString malformed = QStringLiteral("database disk image is malformed");
    // These three lose the 16-byte signature at the start of the file, so SQLite does not
    // recognise a database at all.
    QTest::newRow("text file") << "text" << SQLITE_NOTADB << not_a_database;
    QTest::newRow("random bytes") << "random" << SQLITE_NOTADB << not_a_database;
    QTest::newRow("header overwritten") << "header" << SQLITE_NOTADB << not_a_database;
    // These three keep the signature, so the file is taken for a database but is too short to be a
    // whole one.
    QTest::newRow("truncated to half") << "half" << SQLITE_CORRUPT << malformed;
    QTest::newRow("truncated to one page") << "page" << SQLITE_CORRUPT << malformed;
    QTest::newRow("truncated inside the header") << "50" << SQLITE_CORRUPT << malformed;
}

void TestStorageFaults::damaged_file_at_start_is_refused_and_left_as_it_is()
{
    QFETCH(QString, damage);
    QFETCH(int, code);
    QFETCH(QString, message);

    // 300 rows of 200 characters make 60000 bytes, more than 14 pages of 4096, so cutting to half
    // or to one page really loses data.
    for (int i = 0; i < 300; ++i)
        m_db->add_result(1, "t", QStringLiteral("https://site.fr/%1").arg(i), QString(200, 'x'));
    const QByteArray sound = read_file(path());
    QByteArray damaged;
    if (damage == "text") {
        damaged = QByteArray("Nom;Téléphone\nCamille;06 12 34 56 78\n").repeated(200);
    } else if (damage == "random") {
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        damaged.resize(sound.size());
        // fillRange counts 32-bit words, hence the division by 4. A database file is a whole
        // number of pages, so no bytes are left over.
        random.fillRange(reinterpret_cast<quint32 *>(damaged.data()), damaged.size() / 4);
    } else if (damage == "header") {
        damaged = sound;
        // The length stays the same, so the signature is the only thing wrong with this file.
        damaged.replace(0, 16, QByteArray(16, 'Z'));
    } else if (damage == "half") {
        damaged = sound.left(sound.size() / 2);
    } else if (damage == "page") {
        damaged = sound.left(4096);
    } else {
        damaged = sound.left(damage.toInt());
    }
    write_file(path(), damaged);

    try {
        DatabaseManager reopened(path());
        QFAIL("a damaged file was accepted");
    } catch (const SqliteError &error) {
        QCOMPARE(error.primary_code(), code);
        QCOMPARE(error.message(), message);
    }
    // Byte for byte the same: the refusal must not repair, recreate or otherwise write to a file
    // whose content might still be recovered.
    QCOMPARE(read_file(path()), damaged);
    QVERIFY(!QFile::exists(path() + "-journal"));
}

QTEST_GUILESS_MAIN(TestStorageFaults)
#include "test_storage_faults.moc"
