/*
 * Runs a real MainWindow on a temporary database while its file is read-only or locked, and checks
 * what the user is told, what the window keeps in memory and what stays on disk. Each fault is a
 * scoped object created once the window is built and gone at the closing brace, so the stored rows
 * are read back afterwards under normal conditions. Warnings are looked for in the console's shown
 * and queued lines together, since a line may be in either place when a test looks. The read-only
 * tests skip themselves where the user's rights override file permissions.
 */
#include "audio/audio_manager.h"
#include "config.h"
#include "contacts/curl_http_client.h"
#include "halcyr_core/database/file_permissions.h"
#include "halcyr_core/database/lock_holder.h"
#include "halcyr_core/database/sqlite_inspection.h"
#include "support/http_fixture.h"
#include "support/temp_workdir.h"
#include "ui/main_window.h"
#include "ui/workers.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <optional>

namespace sq = sqlite_inspection;

namespace {

// SQLite's own error text. The window is expected to quote it unchanged after its French message,
// so the comparisons depend on this exact wording.
const QString READ_ONLY = QStringLiteral("attempt to write a readonly database");

// Fails every request at once, for tests that must give the same result with or without a network.
class FailingHttpClient : public HttpClient
{
public:
    HttpResponse get(const QString &, const HttpHeaders &, int) override
    {
        throw HttpError("aucun réseau dans ce test");
    }
};

// Every console line the window has produced: those shown and those still queued.
QStringList console_lines(const MainWindow &window)
{
    // Shown lines already carry the "▶ " mark and queued ones do not. Adding it to the latter lets
    // one expected string match a line in either state.
    QStringList lines = window.console->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : window.pending)
        lines.append(QStringLiteral("▶ ") + line);
    return lines;
}

// Counts whole-line matches, so a longer line that merely contains the text does not count. This
// is how the tests tell "reported once" from "reported twice".
int count_lines(const QStringList &lines, const QString &text)
{
    return static_cast<int>(std::count(lines.cbegin(), lines.cend(), text));
}

} // namespace

class TestDatabaseFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contacts_found_after_the_file_turns_read_only_are_reported_and_the_scan_goes_on();
    void search_on_a_read_only_file_stops_before_the_scan();
    void locked_file_holds_the_window_no_longer_than_the_busy_timeout();
};

void TestDatabaseFaults::
    contacts_found_after_the_file_turns_read_only_are_reported_and_the_scan_goes_on()
{
    TempWorkdir workdir;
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
        server.route(QStringLiteral("site%1.fr").arg(n), QStringLiteral("/contact"), page);
    }
    AudioManager audio(false);
    MainWindow window(&audio, CurlHttpClient::loopback(server.port()));
    // A row from before the fault, to be found again at the end.
    window.db.add_collected_email("ancien@exemple.fr", "https://exemple.fr", "exemple.fr");
    // Fills the result list and the table by hand, in place of a search, so that start_scan() has
    // exactly these four sites to visit.
    for (int n = 1; n <= sites; ++n) {
        SearchResult row;
        row.title = QStringLiteral("Site %1").arg(n);
        row.url = QStringLiteral("http://site%1.fr/").arg(n);
        window.current_results.append(row);
        window.add_row(row);
    }

    window.start_scan();
    // Waits until the first site's address is in the database. The other pages are held back 3.5
    // seconds, which leaves time to make the file read-only between the first site and the rest.
    QTRY_COMPARE_WITH_TIMEOUT(window.db.list_collected_addresses().size(), 1, 10000);
    QCOMPARE(window.emails.size(), 1);
    // The first site's contacts are remembered because they alone were stored and must not be
    // reported.
    const QString first_email = window.emails.values().first();
    const QString first_phone = window.phones.values().first();
    const QString first_address = window.addresses.values().first();
    bool enforceable = false;
    {
        // Makes the file read-only, then has this thread obey that. On leaving the block they are
        // undone in reverse order.
        ReadOnlyFile read_only(DB_PATH);
        FilePermissionsEnforced enforced;
        enforceable = FilePermissionsEnforced::write_refused(DB_PATH);
        // The last line may be queued before the thread is gone, so both are awaited.
        QTRY_VERIFY_WITH_TIMEOUT(
            !window.scan_thread
                && console_lines(window).contains(QStringLiteral("▶ ✅ Scan contacts terminé.")),
            30000);
    }
    // Skipping only here, after the wait, means the window is not destroyed in the middle of a
    // scan.
    if (!enforceable)
        QSKIP("file permissions cannot be enforced for this user");

    // The scan went on to the end and every contact reached the window.
    const QStringList lines = console_lines(window);
    QCOMPARE(window.emails.size(), sites);
    QCOMPARE(window.phones.size(), sites);
    QCOMPARE(window.addresses.size(), sites);

    // Each contact found once the file was read-only is reported as not stored, once.
    const auto warned = [&](const QString &what, const QString &value) {
        return count_lines(lines, QStringLiteral("▶ ⚠ %1 (%2) : %3").arg(what, value, READ_ONLY));
    };
    // The first site's e-mail expects no warning and each of the other three exactly one, so both
    // a silent loss and a repeated report fail. Phones and addresses follow the same rule.
    for (const QString &email : std::as_const(window.emails))
        QCOMPARE(warned(QStringLiteral("Email non enregistré"), email),
                 email == first_email ? 0 : 1);
    for (const QString &phone : std::as_const(window.phones))
        QCOMPARE(warned(QStringLiteral("Téléphone non enregistré"), phone),
                 phone == first_phone ? 0 : 1);
    for (const QString &address : std::as_const(window.addresses))
        QCOMPARE(warned(QStringLiteral("Adresse non enregistrée"), address),
                 address == first_address ? 0 : 1);

    // Nothing stored before was lost.
    QCOMPARE(sq::value(DB_PATH, "PRAGMA integrity_check"), QStringLiteral("ok"));
    QCOMPARE(window.db.list_collected_emails(), (QStringList {"ancien@exemple.fr", first_email}));
    QCOMPARE(window.db.list_collected_phones(), QStringList {first_phone});
    QCOMPARE(window.db.list_collected_addresses(), QStringList {first_address});
}

void TestDatabaseFaults::search_on_a_read_only_file_stops_before_the_scan()
{
    TempWorkdir workdir;
    AudioManager audio(false);
    MainWindow window(&audio, std::make_shared<FailingHttpClient>());
    window.db.add_collected_email("ancien@exemple.fr", "https://exemple.fr", "exemple.fr");
    {
        ReadOnlyFile read_only(DB_PATH);
        FilePermissionsEnforced enforced;
        // Has to come before the search: where the write is not refused, the search would be
        // recorded and the checks below would mean nothing.
        if (!FilePermissionsEnforced::write_refused(DB_PATH))
            QSKIP("file permissions cannot be enforced for this user");
        window.query->setText(QStringLiteral("Camille Martin"));
        window.run_search();
    }
    const QString message
        = QStringLiteral("⚠ Recherche interrompue, enregistrement impossible : %1").arg(READ_ONLY);
    QCOMPARE(window.statusBar()->currentMessage(), message);
    QCOMPARE(count_lines(console_lines(window), QStringLiteral("▶ ") + message), 1);
    // The search is recorded before anything else is done with it, so a refused write leaves no
    // scan thread, no result row and no row in searches.
    QVERIFY(!window.scan_thread);
    QCOMPARE(window.table->rowCount(), 0);
    QCOMPARE(sq::value(DB_PATH, "SELECT COUNT(*) FROM searches"), QStringLiteral("0"));
    QCOMPARE(window.db.list_collected_emails(), QStringList {"ancien@exemple.fr"});
}

void TestDatabaseFaults::locked_file_holds_the_window_no_longer_than_the_busy_timeout()
{
    TempWorkdir workdir;
    AudioManager audio(false);
    MainWindow window(&audio, std::make_shared<FailingHttpClient>());
    QElapsedTimer clock;
    {
        LockHolder holder(DB_PATH, 60000);
        // Without the lock in place the timing below would prove nothing.
        QVERIFY(holder.holding());
        clock.start();
        window.on_email("bloque@site.fr", "https://site.fr/contact", "site.fr");
        const qint64 waited = clock.elapsed();
        // The lower bound shows that the write waited for the lock instead of giving up at once,
        // with 50 ms of slack for timer precision. The upper bound leaves 1.5 seconds for a slow
        // machine.
        QVERIFY2(waited >= SqliteConnection::BUSY_TIMEOUT_MS - 50,
                 qPrintable(QString::number(waited)));
        QVERIFY2(waited < SqliteConnection::BUSY_TIMEOUT_MS + 1500,
                 qPrintable(QString::number(waited)));
    }
    const QString message
        = QStringLiteral("⚠ Email non enregistré (bloque@site.fr) : database is locked");
    QCOMPARE(window.statusBar()->currentMessage(), message);
    QCOMPARE(count_lines(console_lines(window), QStringLiteral("▶ ") + message), 1);
    // The contact stays in the window's memory even though it could not be stored.
    QVERIFY(window.emails.contains("bloque@site.fr"));

    // Once the other program lets go, the next contact is stored at once.
    clock.restart();
    // The lock went with the block above, so this write has nothing to wait for and must return
    // within a second.
    window.on_phone("04 78 12 34 56", "https://site.fr/contact", "site.fr");
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(window.db.list_collected_phones(), (QStringList {"01 02 03 04 05", "04 78 12 34 56"}));
    QCOMPARE(window.db.list_collected_emails(), QStringList {});
}

QTEST_MAIN(TestDatabaseFaults)
#include "test_database_faults.moc"
