/*
 * Drives a main window into database faults and checks what it tells the user against what the
 * file really holds: a file turned read-only, a full disk, a table with the wrong columns, a lock
 * held elsewhere. The window lists contacts and rows at once while a writer stores them behind it,
 * so the tests wait on writes_stored, or poll, before comparing the two sides. The console, status
 * bar and labels give the window's side; DatabaseManager and raw SQLite read DB_PATH for the
 * other. Contacts that fail to be stored stay in the window, whereas a search that fails to be
 * stored is ended.
 */
#include "config.h"
#include "database/database_manager.h"
#include "support/file_permissions.h"
#include "support/full_disk_vfs.h"
#include "support/http_fixture.h"
#include "support/lock_holder.h"
#include "support/raw_sqlite.h"
#include "support/window_fixture.h"
#include "support/writer_permissions.h"
#include "ui/tabs/search_tab.h"
#include "ui/widgets/scan_console.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <optional>

namespace sq = raw_sqlite;

namespace {

// SQLite's own text for a refused write. The tests compare whole lines, so this must match the
// library's wording to the letter.
const QString READ_ONLY = QStringLiteral("attempt to write a readonly database");

// Every console line the window has produced: those shown and those still queued.
QStringList console_lines(MainWindow &window)
{
    // Queued lines are held without the "▶ " that shown lines carry, so it is added to them here.
    // A test can then look for one text whether or not the console has drawn it yet. Shown lines
    // come first, which keeps the order in which they were logged.
    const auto *console = widget<ScanConsole>(window, "console");
    QStringList lines = console->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : console->pending())
        lines.append(QStringLiteral("▶ ") + line);
    return lines;
}

// Compares whole lines, not substrings: a warning that ends with a different error text counts as
// 0.
int count_lines(const QStringList &lines, const QString &text)
{
    return static_cast<int>(std::count(lines.cbegin(), lines.cend(), text));
}

} // namespace

// QTest runs the slots as separate tests, except the one ending in _data, which supplies the rows
// for the slot of the same name.
class TestMainWindowScanFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contacts_found_after_the_file_turns_read_only_are_reported_and_the_scan_goes_on();
    void a_disk_that_fills_mid_scan_is_said_at_its_end_and_in_the_counts();
    void search_on_a_read_only_file_stops_before_the_scan();
    void a_search_that_cannot_be_stored_ends_the_console_search_data();
    void a_search_that_cannot_be_stored_ends_the_console_search();
    void locked_file_holds_the_writer_no_longer_than_the_busy_timeout_and_the_window_not_at_all();
};

// Four sites give one email, one phone and one address apiece. The first site's three are stored;
// the pages of the other three arrive after the file has lost its write permission. At the end the
// window must list 4 of each kind, while the file holds 1 of each plus the email put in
// beforehand.
void TestMainWindowScanFaults::
    contacts_found_after_the_file_turns_read_only_are_reported_and_the_scan_goes_on()
{
    HttpFixture server;
    const int sites = 4;
    for (int n = 1; n <= sites; ++n) {
        CannedResponse page = CannedResponse::html(
            QStringLiteral("<html><body><p>Écrivez à contact%1@site%1.fr</p>"
                           "<p>Tél. 01 42 68 53 %2</p>"
                           "<p>%1 rue de la Paix, 75002 Paris</p></body></html>")
                .arg(n)
                .arg(n, 2, 10, QLatin1Char('0'))
                .toUtf8());
        // The first site answers at once; the others once the file has turned read-only.
        if (n > 1)
            page.delay = std::chrono::milliseconds(3500);
        // The result rows below give the root of the site, yet the contacts are on /contact: they
        // are found only if the scan asks for that page itself.
        server.route(QStringLiteral("site%1.fr").arg(n), QStringLiteral("/contact"), page);
    }
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    // A reference, so the later checks read the contacts the window holds at that moment, not a
    // copy from before the scan.
    const MainWindow::FoundContacts &found = window.found_contacts();
    DatabaseManager db(DB_PATH);
    // An email older than the scan, to prove that earlier rows survive the fault. It also makes
    // the email count 1 from the start, which is why the wait below is on addresses: there a count
    // of 1 can come only from the first site.
    db.add_collected_email("ancien@exemple.fr", "https://exemple.fr", "exemple.fr");
    QList<SearchResult> rows;
    for (int n = 1; n <= sites; ++n) {
        SearchResult row;
        row.title = QStringLiteral("Site %1").arg(n);
        row.url = QStringLiteral("http://site%1.fr/").arg(n);
        rows.append(row);
    }
    window.search_tab().show_results(QString(), rows);

    window.start_scan();
    QTRY_COMPARE_WITH_TIMEOUT(db.list_collected_addresses().size(), 1, 10000);
    QCOMPARE(found.emails.size(), 1);
    // Taken while the window knows a single site. These three values are the ones later expected
    // in the file and without a warning.
    const QString first_email = found.emails.values().first();
    const QString first_phone = found.phones.values().first();
    const QString first_address = found.addresses.values().first();
    bool enforceable = false;
    {
        // The guards live until the closing brace, so the wait for the end of the scan has to stay
        // inside this block for the later contacts to meet a read-only file.
        ReadOnlyFile read_only(DB_PATH);
        FilePermissionsEnforced enforced;
        WriterPermissionsEnforced writer_enforced(window.writer());
        // Asked while the guards are in force, but acted on after the block: QSKIP returns from
        // the function, and here a scan is still running. Three pages held 3.5 s take 10.5 s even
        // one after another, well within the 30 s allowed below.
        enforceable = FilePermissionsEnforced::write_refused(DB_PATH);
        QTRY_VERIFY_WITH_TIMEOUT(
            !window.scan_busy()
                && console_lines(window).contains(QStringLiteral("▶ ✅ Scan contacts terminé.")),
            30000);
    }
    if (!enforceable)
        QSKIP("file permissions cannot be enforced for this user");

    // The scan went on to the end and every contact reached the window.
    const QStringList lines = console_lines(window);
    QCOMPARE(found.emails.size(), sites);
    QCOMPARE(found.phones.size(), sites);
    QCOMPARE(found.addresses.size(), sites);

    // Each contact found once the file was read-only is reported as not stored, once.
    const auto warned = [&](const QString &what, const QString &value) {
        return count_lines(lines, QStringLiteral("▶ ⚠ %1 (%2) : %3").arg(what, value, READ_ONLY));
    };
    // Exact counts catch both mistakes: 0 for a later site means a silent loss, 2 means the same
    // failure was told twice. The first site's contact must have 0, since it was stored.
    for (const QString &email : std::as_const(found.emails))
        QCOMPARE(warned(QStringLiteral("Email non enregistré"), email),
                 email == first_email ? 0 : 1);
    for (const QString &phone : std::as_const(found.phones))
        QCOMPARE(warned(QStringLiteral("Téléphone non enregistré"), phone),
                 phone == first_phone ? 0 : 1);
    for (const QString &address : std::as_const(found.addresses))
        QCOMPARE(warned(QStringLiteral("Adresse non enregistrée"), address),
                 address == first_address ? 0 : 1);

    // Nothing stored before was lost.
    QCOMPARE(sq::value(DB_PATH, "PRAGMA integrity_check"), QStringLiteral("ok"));
    // Two emails in the file against four in the window: the old one, which this scan did not
    // find, and the first site's.
    QCOMPARE(db.list_collected_emails(), (QStringList {"ancien@exemple.fr", first_email}));
    QCOMPARE(db.list_collected_phones(), QStringList {first_phone});
    QCOMPARE(db.list_collected_addresses(), QStringList {first_address});
}

// The disk fills once the first site's contacts are stored: the scan goes on, its end says
// how many writes failed and why, and the collected tab counts what the file holds.
void TestMainWindowScanFaults::a_disk_that_fills_mid_scan_is_said_at_its_end_and_in_the_counts()
{
    HttpFixture server;
    const int sites = 3;
    for (int n = 1; n <= sites; ++n) {
        CannedResponse page = CannedResponse::html(
            QStringLiteral("<html><body><p>Écrivez à contact%1@site%1.fr</p>"
                           "<p>Tél. 01 42 68 53 %2</p>"
                           "<p>%1 rue de la Paix, 75002 Paris</p></body></html>")
                .arg(n)
                .arg(n, 2, 10, QLatin1Char('0'))
                .toUtf8());
        // The test has these 2.5 s to see the first site stored and to fill the disk. A later site
        // answering sooner would be stored as well and break the "1 enregistré(s) sur 3" expected
        // at the end.
        if (n > 1)
            page.delay = std::chrono::milliseconds(2500);
        server.route(QStringLiteral("site%1.fr").arg(n), QStringLiteral("/contact"), page);
    }
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    FullDiskVfs disk;
    QVERIFY(disk.registered());
    QList<SearchResult> rows;
    for (int n = 1; n <= sites; ++n) {
        SearchResult row;
        row.title = QStringLiteral("Site %1").arg(n);
        row.url = QStringLiteral("http://site%1.fr/").arg(n);
        rows.append(row);
    }
    window.search_tab().show_results(QString(), rows);

    window.start_scan();
    DatabaseManager db(DB_PATH);
    QTRY_COMPARE_WITH_TIMEOUT(db.list_collected_addresses().size(), 1, 10000);
    // Nothing of the first site may still be queued when the disk fills, or one of its contacts
    // would be refused and the counts below would be wrong.
    QVERIFY(writes_stored(window));
    disk.fill();
    QTRY_VERIFY_WITH_TIMEOUT(!window.scan_busy() && window.found_contacts().emails.size() == sites,
                             30000);
    QTRY_VERIFY(!window.scan_busy());

    const QString full = QStringLiteral("database or disk is full");
    // Every write that failed is reported once: those the full disk refused, those of the
    // same transaction that it rolled back, and the end of the scan's own.
    const QStringList failures = console_lines(window).filter(
        QRegularExpression(QStringLiteral("^▶ ⚠ .* non (enregistrée?|mémorisés) .*: ")));
    // A line reported twice would make the set smaller than the list. The pattern takes
    // "enregistré", "enregistrée" and "mémorisés" after "non"; the closing summary says "n'ont
    // pas" and so is not counted among the failures.
    QCOMPARE(QSet<QString>(failures.cbegin(), failures.cend()).size(), failures.size());
    // Each contact of the two later sites is refused by the full disk.
    QVERIFY(
        failures.filter(QRegularExpression(QRegularExpression::escape(full) + QStringLiteral("$")))
            .size()
        >= 3 * (sites - 1));
    // The number of failures is not fixed: at least 3 kinds × 2 later sites = 6, plus writes
    // rolled back with them and the end of the scan's own. The expected text therefore takes the
    // count of lines seen, which ties the summary to the console.
    const QString summary
        = QStringLiteral("⚠ %1 enregistrement(s) n'ont pas pu être écrits (%2) : les listes "
                         "affichées en contiennent que le fichier n'a pas.")
              .arg(failures.size())
              .arg(full);
    QCOMPARE(window.statusBar()->currentMessage(), summary);
    QCOMPARE(count_lines(console_lines(window), QStringLiteral("▶ ") + summary), 1);
    // The labels set what was found against what the file holds: three sites read, one stored
    // before the disk filled.
    QCOMPARE(widget<QLabel>(window, "email_label")->text(),
             QStringLiteral("Adresses email regroupées : 3 / 25 — 1 enregistré(s) sur 3"));
    QCOMPARE(widget<QLabel>(window, "phone_label")->text(),
             QStringLiteral("Téléphones collectés : 3 — 1 enregistré(s) sur 3"));
    QCOMPARE(widget<QLabel>(window, "addr_label")->text(),
             QStringLiteral("Adresses postales collectées : 3 — 1 enregistré(s) sur 3"));
    QCOMPARE(sq::value(DB_PATH, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// The search itself is the first thing to be stored, so a refusal there must end everything before
// a scan begins, leave no trace in the file and give the button back.
void TestMainWindowScanFaults::search_on_a_read_only_file_stops_before_the_scan()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    DatabaseManager db(DB_PATH);
    db.add_collected_email("ancien@exemple.fr", "https://exemple.fr", "exemple.fr");
    {
        ReadOnlyFile read_only(DB_PATH);
        FilePermissionsEnforced enforced;
        WriterPermissionsEnforced writer_enforced(window.writer());
        // Skipping here needs no wait, unlike in the scan test: nothing has been started yet.
        if (!FilePermissionsEnforced::write_refused(DB_PATH))
            QSKIP("file permissions cannot be enforced for this user");
        widget<QLineEdit>(window, "query")->setText(QStringLiteral("Camille Martin"));
        window.search_tab().run_search();
        // The rows are shown at once; the search is stored behind, and is not.
        QVERIFY(writes_stored(window));
    }
    const QString message
        = QStringLiteral("⚠ Recherche interrompue, enregistrement impossible : %1").arg(READ_ONLY);
    QCOMPARE(window.statusBar()->currentMessage(), message);
    QCOMPARE(count_lines(console_lines(window), QStringLiteral("▶ ") + message), 1);
    QVERIFY(!window.scan_busy());
    // The search can be run again.
    QVERIFY(widget<QPushButton>(window, "search_button")->isEnabled());
    // The rows run_search showed are taken away again once storing the search has failed.
    QCOMPARE(widget<QTableWidget>(window, "table")->rowCount(), 0);
    QCOMPARE(sq::value(DB_PATH, "SELECT COUNT(*) FROM searches"), QStringLiteral("0"));
    QCOMPARE(db.list_collected_emails(), QStringList {"ancien@exemple.fr"});
}

// Two unrelated causes that must end in the same way, one from the disk and one from the schema.
// The error column is SQLite's own text, which closes the window's message.
void TestMainWindowScanFaults::a_search_that_cannot_be_stored_ends_the_console_search_data()
{
    QTest::addColumn<bool>("full_disk");
    QTest::addColumn<QString>("error");
    QTest::newRow("disque plein") << true << QStringLiteral("database or disk is full");
    QTest::newRow("table searches d'un autre programme")
        << false << QStringLiteral("table searches has no column named query");
}

// No scan follows a search the writer could not store: the console stops saying that one
// runs, and nothing covers the writer's error on the status bar, not even the heartbeat.
void TestMainWindowScanFaults::a_search_that_cannot_be_stored_ends_the_console_search()
{
    QFETCH(bool, full_disk);
    QFETCH(QString, error);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    FullDiskVfs vfs;
    QVERIFY(vfs.registered());
    if (full_disk) {
        vfs.fill();
    } else {
        // The table is replaced, not just dropped, so the insert fails on the missing query column
        // rather than on a missing table. This is done once the window exists and before the
        // search runs.
        sq::execute(DB_PATH, QStringLiteral("DROP TABLE searches"));
        sq::execute(DB_PATH,
                    QStringLiteral("CREATE TABLE searches (id INTEGER PRIMARY KEY, "
                                   "label TEXT)"));
    }
    widget<QLineEdit>(window, "query")->setText(QStringLiteral("Camille Martin"));
    window.search_tab().run_search();
    QVERIFY(writes_stored(window));
    const QString message
        = QStringLiteral("⚠ Recherche interrompue, enregistrement impossible : %1").arg(error);
    QCOMPARE(window.statusBar()->currentMessage(), message);
    QVERIFY(!window.scan_busy());
    QCOMPARE(widget<QLabel>(window, "scan_state_label")->text(),
             QStringLiteral("Recherche interrompue"));
    QCOMPARE(widget<QLabel>(window, "scan_activity_label")->text(),
             QStringLiteral("Activité : recherche non enregistrée"));
    QVERIFY(!widget<QPushButton>(window, "stop_scan")->isEnabled());
    QVERIFY(widget<QPushButton>(window, "search_button")->isEnabled());

    // Past a heartbeat: no "Recherche active..." line, no scan sound, the percentage as it was.
    const int percent = widget<QProgressBar>(window, "scan_progress_bar")->value();
    // A baseline rather than zero: sounds played before this point do not matter, only a new one
    // during the wait.
    const qsizetype sounds = fixture.audio.played.count(QStringLiteral("scan"));
    // qWait keeps the event loop running, so a heartbeat timer left active would fire. Shortened
    // below one heartbeat, the wait would let the checks after it pass without proving anything.
    QTest::qWait(5500);
    QCOMPARE(window.statusBar()->currentMessage(), message);
    QCOMPARE(fixture.audio.played.count(QStringLiteral("scan")), sounds);
    QCOMPARE(widget<QProgressBar>(window, "scan_progress_bar")->value(), percent);
    QCOMPARE(console_lines(window).filter(QStringLiteral("Recherche active")), QStringList {});
}

// The writer waits for the lock up to SQLite's busy timeout, then gives up and reports it;
// meanwhile the call that announces the contact must come back at once.
void TestMainWindowScanFaults::
    locked_file_holds_the_writer_no_longer_than_the_busy_timeout_and_the_window_not_at_all()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    const QString message
        = QStringLiteral("⚠ Email non enregistré (bloque@site.fr) : database is locked");
    QElapsedTimer clock;
    {
        LockHolder holder(DB_PATH, 60000);
        QVERIFY(holder.holding());
        clock.start();
        // Announces a contact as a scan would, without running one. The clock started just before,
        // so the 200 ms limit measures how long the caller is held and the later reading how long
        // the writer was.
        scan_events(window).email_found("bloque@site.fr", "https://site.fr/contact", "site.fr");
        QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), message,
                                  SqliteConnection::BUSY_TIMEOUT_MS + 3000);
        // The lower bound shows that the writer really waited instead of failing at once, with 50
        // ms of tolerance. The upper one rules out a second full wait, provided the timeout is
        // longer than 1.5 s. The poll above allows 3 s extra, so a message a little late fails
        // here, with its figure printed.
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= SqliteConnection::BUSY_TIMEOUT_MS - 50,
                 qPrintable(QString::number(waited)));
        QVERIFY2(waited < SqliteConnection::BUSY_TIMEOUT_MS + 1500,
                 qPrintable(QString::number(waited)));
    }
    QVERIFY(writes_stored(window));
    QCOMPARE(window.statusBar()->currentMessage(), message);
    QCOMPARE(count_lines(console_lines(window), QStringLiteral("▶ ") + message), 1);
    // The window keeps the contact although the file does not have it.
    QVERIFY(window.found_contacts().emails.contains("bloque@site.fr"));

    // Once the other program lets go, the next contact is stored at once.
    clock.restart();
    scan_events(window).phone_found("04 78 12 34 56", "https://site.fr/contact", "site.fr");
    QVERIFY(writes_stored(window));
    QVERIFY(clock.elapsed() < 1000);
    const DatabaseManager db(DB_PATH);
    QCOMPARE(db.list_collected_phones(), (QStringList {"01 02 03 04 05", "04 78 12 34 56"}));
    // The refused email is not written afterwards, even though the file is free again and a later
    // contact went in.
    QCOMPARE(db.list_collected_emails(), QStringList {});
}

// The class is declared in this .cpp, so the moc output has to be included here by name, after the
// declaration.
QTEST_MAIN(TestMainWindowScanFaults)
#include "test_main_window_scan_faults.moc"
