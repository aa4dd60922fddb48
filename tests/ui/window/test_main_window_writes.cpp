// The window's durable writes go through its database writer: in order and off the GUI
// thread; the end of a scan reads them only once they are written; the close waits for them
// within its bound and says what it had to drop.
#include "config.h"
#include "database/database_manager.h"
#include "scan/scan_session.h"
#include "support/lock_holder.h"
#include "support/raw_sqlite.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/window/main_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <future>
#include <memory>

namespace {

// Holds the writer's thread on an operation of its own until opened.
class WriterGate
{
public:
    explicit WriterGate(DatabaseWriter &writer)
    {
        writer.post(QStringLiteral("Attente"),
                    [shut = m_shut.get_future().share()] { shut.wait(); });
    }
    ~WriterGate() { open(); }
    void open()
    {
        if (!m_opened)
            m_shut.set_value();
        m_opened = true;
    }

private:
    std::promise<void> m_shut;
    bool m_opened = false;
};

namespace sq = raw_sqlite;

const QString URL = QStringLiteral("https://annuaire.example/contact");
const QString DOMAIN = QStringLiteral("annuaire.example");

} // namespace

class TestMainWindowWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contacts_are_stored_behind_the_window_in_the_order_found();
    void a_search_shows_its_rows_at_once_and_scans_once_it_is_stored();
    void the_end_of_a_scan_reads_once_the_writer_has_run_its_contacts();
    void closing_waits_for_the_writer();
    void closing_on_a_stuck_disk_drops_what_is_left_and_says_so();
    void closing_on_a_lock_held_elsewhere_ends_within_the_wait_and_logs_the_loss();
};

void TestMainWindowWrites::contacts_are_stored_behind_the_window_in_the_order_found()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    const DatabaseManager db(DB_PATH);
    {
        WriterGate gate(window.writer());
        // The same e-mail twice: the first source is the one kept, so the order shows.
        scan_events(window).email_found(QStringLiteral("dpo@annuaire.example"), URL, DOMAIN);
        scan_events(window).email_found(QStringLiteral("dpo@annuaire.example"),
                                        QStringLiteral("https://b.example/"),
                                        QStringLiteral("b.example"));
        scan_events(window).phone_found(QStringLiteral("01 42 68 53 00"), URL, DOMAIN);
        scan_events(window).address_found(QStringLiteral("12 rue des Lilas, 75011 Paris"), URL,
                                          DOMAIN);
        // The window has them at once; the file not yet.
        QCOMPARE(window.found_contacts().emails.size(), 1);
        QVERIFY(!window.writes_stored());
        QCOMPARE(db.list_collected_emails(), QStringList {});
    }
    QVERIFY(writes_stored(window));
    QCOMPARE(db.list_collected_emails(), QStringList {"dpo@annuaire.example"});
    QCOMPARE(db.collected_email_sources({"dpo@annuaire.example"}).first().url, URL);
    QCOMPARE(db.list_collected_phones(), QStringList {"01 42 68 53 00"});
    QCOMPARE(db.list_collected_addresses(), QStringList {"12 rue des Lilas, 75011 Paris"});
}

void TestMainWindowWrites::a_search_shows_its_rows_at_once_and_scans_once_it_is_stored()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *table = widget<QTableWidget>(window, "table");
    {
        WriterGate gate(window.writer());
        widget<QLineEdit>(window, "query")->setText(QStringLiteral("Camille Martin"));
        window.search_tab().run_search();
        QVERIFY(table->rowCount() > 0);
        QTest::qWait(100);
        QCOMPARE(sq::value(DB_PATH, "SELECT COUNT(*) FROM searches"), QStringLiteral("0"));
        // The scan waits for the search to be stored.
        QVERIFY(window.search_tab().storing());
        QVERIFY(!drained_console(window).contains(QStringLiteral("Début du scan contacts")));
        QVERIFY(!widget<QPushButton>(window, "search_button")->isEnabled());
    }
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 30000);
    QTRY_VERIFY(!window.scan_busy());
    QCOMPARE(sq::value(DB_PATH, "SELECT COUNT(*) FROM searches"), QStringLiteral("1"));
    // The rows in the order shown, all under that search.
    QStringList shown;
    for (int row = 0; row < table->rowCount(); ++row)
        shown.append(table->item(row, 3)->text());
    QCOMPARE(sq::column(DB_PATH, "SELECT url FROM results WHERE search_id = 1 ORDER BY rowid"),
             shown);
    QVERIFY(widget<QPushButton>(window, "search_button")->isEnabled());
}

void TestMainWindowWrites::the_end_of_a_scan_reads_once_the_writer_has_run_its_contacts()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *entities = widget<QTableWidget>(window, "entity_memory_table");
    WriterGate gate(window.writer());
    scan_events(window).email_found(QStringLiteral("dpo@annuaire.example"), URL, DOMAIN);
    scan_events(window).finished(ScanOutcome::completed(), 0);

    // The chain waits for the writer, and the window keeps answering meanwhile; after a
    // while it says what it waits for (the gate's operation and the e-mail's).
    QTest::qWait(300);
    QVERIFY(window.scan_busy());
    QVERIFY(window.statusBar()->currentMessage() != SCAN_DONE_MESSAGE);
    QCOMPARE(entities->rowCount(), 0);
    QTRY_COMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("💾 Enregistrement de ce que le scan a trouvé : 2 écriture(s) en "
                                "attente sur le disque..."));

    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 10000);
    QTRY_VERIFY(!window.scan_busy());
    QCOMPARE(entities->findItems(QStringLiteral("dpo@annuaire.example"), Qt::MatchExactly).size(),
             1);
}

void TestMainWindowWrites::closing_waits_for_the_writer()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    window.show();
    WriterGate gate(window.writer());
    scan_events(window).email_found(QStringLiteral("dpo@annuaire.example"), URL, DOMAIN);

    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("Enregistrement des dernières données — fermeture dès qu'elles "
                            "sont écrites..."));
    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
    QCOMPARE(DatabaseManager(DB_PATH).list_collected_emails(),
             QStringList {"dpo@annuaire.example"});
}

// The close waits ScanSession::CLOSE_WAIT_MS for a writer that does not move.
void TestMainWindowWrites::closing_on_a_stuck_disk_drops_what_is_left_and_says_so()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    window.show();
    WriterGate gate(window.writer());
    scan_events(window).email_found(QStringLiteral("dpo@annuaire.example"), URL, DOMAIN);
    scan_events(window).phone_found(QStringLiteral("01 42 68 53 00"), URL, DOMAIN);

    QVERIFY(!window.close());
    QTest::qWait(ScanSession::CLOSE_WAIT_MS / 2);
    QVERIFY(window.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), ScanSession::CLOSE_WAIT_MS);
    // The e-mail's write and the phone's; the gate itself was running.
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("⚠ Fermeture : le disque ne répond pas, 2 enregistrement(s) "
                            "abandonné(s)."));
    gate.open();
    QVERIFY(writes_stored(window));
    const DatabaseManager db(DB_PATH);
    QCOMPARE(db.list_collected_emails(), QStringList {});
    QCOMPARE(db.list_collected_phones(), QStringList {});
}

// Another program holds the file's write lock for longer than the close waits: every write
// waits out SQLite's busy time-out, and the end-of-scan steps wait for them. The window still
// ends within the wait (plus a second), whatever is left running, and the next start logs and
// says how many writes were dropped.
void TestMainWindowWrites::closing_on_a_lock_held_elsewhere_ends_within_the_wait_and_logs_the_loss()
{
    TempWorkdir workdir;
    RecordingAudio audio(workdir.path(), false);
    auto window = std::make_unique<MainWindow>(&audio, OfflineHttpClient::make());
    window->show();
    auto lock = std::make_unique<LockHolder>(DB_PATH, ScanSession::CLOSE_WAIT_MS + 10000);
    QVERIFY(lock->holding());
    for (int i = 0; i < 12; ++i)
        scan_events(*window).email_found(QStringLiteral("contact%1@annuaire.example").arg(i), URL,
                                         DOMAIN);
    scan_events(*window).finished(ScanOutcome::completed(), 0);

    QElapsedTimer closing;
    closing.start();
    QVERIFY(!window->close());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), ScanSession::CLOSE_WAIT_MS + 1000);
    const QRegularExpression told(
        QStringLiteral("^⚠ Fermeture : le disque ne répond pas, (\\d+) enregistrement\\(s\\) "
                       "abandonné\\(s\\)\\.$"));
    const QRegularExpressionMatch at_close = told.match(window->statusBar()->currentMessage());
    QVERIFY2(at_close.hasMatch(), qPrintable(window->statusBar()->currentMessage()));
    window.reset();
    QVERIFY2(closing.elapsed() < ScanSession::CLOSE_WAIT_MS + 1000,
             qPrintable(QString::number(closing.elapsed())));
    QVERIFY(QFile::exists(ABANDONED_WRITES_PATH));
    lock.reset();

    window = std::make_unique<MainWindow>(&audio, OfflineHttpClient::make());
    const QRegularExpression logged(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d : (\\d+) enregistrement\\(s\\) "
                       "abandonné\\(s\\) à la fermeture$"));
    QFile log(WRITES_LOG_PATH);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    const QRegularExpressionMatch line = logged.match(lines.at(0));
    QVERIFY2(line.hasMatch(), qPrintable(lines.at(0)));
    // The writes the close dropped, and those the steps still queued when the window went.
    QVERIFY(line.captured(1).toInt() >= at_close.captured(1).toInt());
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("⚠ ") + lines.at(0));
    QVERIFY(!QFile::exists(ABANDONED_WRITES_PATH));
    window.reset();

    // Said once: the next start has nothing to say.
    window = std::make_unique<MainWindow>(&audio, OfflineHttpClient::make());
    QVERIFY(!window->statusBar()->currentMessage().contains(QStringLiteral("abandonné")));
}

QTEST_MAIN(TestMainWindowWrites)
#include "test_main_window_writes.moc"
