// What the window says of its state: the search cannot start again before the scan's end,
// the progress bar, the activity label and the status bar give one figure, the console shows
// its last line unless the user scrolled away from it, a saved identity is said so, the
// Bloctel number is only ever the searched phone, and stored timestamps read as dates.

#include "config.h"
#include "database/database_manager.h"
#include "fraud/fraud_detector.h"
#include "intelligence/domain_memory.h"
#include "intelligence/entity_memory.h"
#include "intelligence/scan_delta_report.h"
#include "scan/scan_events.h"
#include "scan/scan_session.h"
#include "support/http_fixture.h"
#include "support/raw_sqlite.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/dialogs/identity_dialog.h"
#include "ui/tabs/console_tab.h"
#include "ui/tabs/domain_cards_tab.h"
#include "ui/tabs/entity_memory_tab.h"
#include "ui/tabs/fraud_tab.h"
#include "ui/tabs/memory_tab.h"
#include "ui/tabs/search_tab.h"
#include "ui/widgets/scan_console.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// Compared with the button's tooltip as a whole, so the two wordings must change together.
const QString BUSY_TOOLTIP = QStringLiteral(
    "Un scan est en cours : arrêtez-le avec « ⏹ Arrêter le scan » ou attendez sa fin.");

// The percentage a text shows, or -1.
int percent_in(const QString &text)
{
    // Takes the first number directly followed by %: "Scan 37%" gives 37, "37 %" gives -1. As no
    // real percentage is negative, a text that shows no figure fails a comparison instead of
    // passing for 0.
    static const QRegularExpression figure(QStringLiteral("(\\d+)%"));
    const QRegularExpressionMatch match = figure.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

// A slot ending in _data fills a table, and the slot of the same name runs once per row, reading
// it with QFETCH. The windows are built inside the tests, so no window state passes from one to
// the next.
class TestMainWindowStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void search_waits_for_the_end_of_the_scan();
    void progress_bar_activity_and_status_bar_show_one_figure();
    void console_follows_its_last_line_unless_scrolled_up();
    void console_shows_its_end_when_shown_again_after_a_scan();
    void saved_identity_is_said_on_the_status_bar();
    void bloctel_number_is_the_searched_phone_only_data();
    void bloctel_number_is_the_searched_phone_only();
    void stored_timestamps_are_shown_as_dates_on_every_tab();
    void browser_reading_is_offered_to_blocked_engines_only_data();
    void browser_reading_is_offered_to_blocked_engines_only();
};

// Tries to start a second search by every route the test has, Enter, a click and a direct call,
// both during the scan and at its end. The first query must stay the one in force and the one
// stored.
void TestMainWindowStates::search_waits_for_the_end_of_the_scan()
{
    HttpFixture server;
    one_site_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *query = widget<QLineEdit>(window, "query");
    auto *search = widget<QPushButton>(window, "search_button");
    // Kept so that the end of the test can check that the tooltip comes back, without fixing its
    // wording here.
    const QString idle_tooltip = search->toolTip();
    QVERIFY(search->isEnabled());

    // Starts as true so that the check below also fails if search_started is never emitted. When
    // it is, the button must already be disabled.
    bool enabled_at_start = true;
    connect(&window.search_tab(), &SearchTab::search_started, this,
            [&] { enabled_at_start = search->isEnabled(); });
    // Pressed again at every step of the end-of-scan chain: each press does nothing.
    int presses = 0;
    // Once true it stays true, so one press that found the button enabled is enough to fail. The
    // count of presses proves that the handler ran at all; without it, false would mean nothing.
    bool enabled_in_chain = false;
    connect(&widget<ScanSession>(window, "scan_session")->events(), &ScanEvents::finished, this,
            [&] {
                // A different text from the running query: a press that got through would show in
                // last_query and as a second row in searches.
                query->setText(QStringLiteral("deuxième"));
                QTest::keyClick(query, Qt::Key_Return);
                search->click();
                ++presses;
                enabled_in_chain = enabled_in_chain || search->isEnabled();
            });
    query->setText(QStringLiteral("premier"));
    QTest::keyClick(query, Qt::Key_Return);
    // keyClick delivers the key before it returns, so the search has already started and no wait
    // is needed.
    QVERIFY(!enabled_at_start);
    QVERIFY(window.scan_busy());
    QVERIFY(!search->isEnabled());
    QCOMPARE(search->toolTip(), BUSY_TOOLTIP);
    // Enter while the scan runs starts nothing.
    query->setText(QStringLiteral("troisième"));
    // Enter is followed by a direct run_search, which no disabled button can stop: the refusal has
    // to come from the search code itself.
    QTest::keyClick(query, Qt::Key_Return);
    window.search_tab().run_search();
    QCOMPARE(window.last_query(), QStringLiteral("premier"));

    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 60000);
    QTRY_VERIFY(!window.scan_busy());
    // One scan must finish exactly once; 2 would mean that a press in the handler had started
    // another.
    QCOMPARE(presses, 1);
    QVERIFY(!enabled_in_chain);
    QVERIFY(search->isEnabled());
    QCOMPARE(search->toolTip(), idle_tooltip);
    QCOMPARE(window.last_query(), QStringLiteral("premier"));
    // Read from the file: the refused presses must leave no row, not merely leave the window
    // unchanged.
    QCOMPARE(raw_sqlite::column(DB_PATH, QStringLiteral("SELECT query FROM searches")),
             QStringList {QStringLiteral("premier")});

    // Once over, a search runs again, and a search that finds no term gives the button back.
    query->setText(QStringLiteral("  "));
    // A query of spaces gives no term to search, so no scan starts and the button must not stay
    // disabled waiting for the end of one.
    QTest::keyClick(query, Qt::Key_Return);
    QVERIFY(search->isEnabled());
    query->setText(QStringLiteral("deuxième"));
    search->click();
    QCOMPARE(window.last_query(), QStringLiteral("deuxième"));
    QVERIFY(!search->isEnabled());
    // A stopped scan gives the button back too, once its end is over.
    widget<QPushButton>(window, "stop_scan")->click();
    // Stopping is not immediate. The button is checked once scan_busy turns false, since it is
    // meant to stay disabled until the end-of-scan work is over.
    QTRY_VERIFY_WITH_TIMEOUT(!window.scan_busy(), 30000);
    QVERIFY(search->isEnabled());
}

void TestMainWindowStates::progress_bar_activity_and_status_bar_show_one_figure()
{
    HttpFixture server;
    one_site_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *bar = widget<QProgressBar>(window, "scan_progress_bar");
    auto *activity = widget<QLabel>(window, "scan_activity_label");
    auto *session = widget<ScanSession>(window, "scan_session");

    // After every figure the worker reports, as the window shows it.
    QStringList seen;
    // Qt calls slots in the order they were connected. This one is connected after the window was
    // built, so it reads the widgets once the window's own slots have dealt with the same figure.
    connect(&session->events(), &ScanEvents::percent, this, [&](int value) {
        seen.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(value)
                        .arg(bar->value())
                        .arg(percent_in(activity->text()))
                        .arg(percent_in(window.statusBar()->currentMessage())));
    });
    scan_to_the_end(window, QStringLiteral("Camille"));
    // Without at least two figures the loop below could pass having compared nothing.
    QVERIFY(seen.size() >= 2);
    for (const QString &moment : std::as_const(seen)) {
        // "37 37 37 37" counts the first figure 4 times and passes. If the label showed no
        // percentage the text would be "37 37 -1 37", which counts 3 and fails.
        const QStringList figures = moment.split(QLatin1Char(' '));
        QVERIFY2(figures.count(figures.first()) == 4, qPrintable(moment));
    }

    // The same between the worker's figures: a figure played on the events.
    window.console_tab().begin_search();
    // The real scan is over, so begin_search comes first to open a new search on the tab. The
    // signal is emitted from the test's own thread, so the widgets can be read straight after it.
    for (const int value : {1, 37, 99}) {
        Q_EMIT session->events().percent(value);
        QCOMPARE(bar->value(), value);
        QCOMPARE(percent_in(activity->text()), value);
        QCOMPARE(percent_in(window.statusBar()->currentMessage()), value);
    }
}

void TestMainWindowStates::console_follows_its_last_line_unless_scrolled_up()
{
    // A console on its own, shown at a small fixed size so that a hundred lines overflow it. log
    // only queues lines; flush_all puts them in the document, and the scroll range grows only
    // then.
    ScanConsole console;
    console.resize(400, 120);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QScrollBar *bar = console.verticalScrollBar();
    for (int i = 0; i < 100; ++i)
        console.log(QStringLiteral("ligne %1").arg(i));
    console.flush_all();
    // Guards the next check: with nothing to scroll, value and maximum would both be 0 and would
    // match whatever the console did.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled up by the user, it stays where the user put it.
    bar->setValue(10);
    for (int i = 0; i < 50; ++i)
        console.log(QStringLiteral("suite %1").arg(i));
    console.flush_all();
    // The range has grown by 50 lines, yet the position is still 10: new text must not pull the
    // reader away.
    QCOMPARE(bar->value(), 10);

    // Back at the end, it follows again.
    bar->setValue(bar->maximum());
    // Being at the maximum when lines arrive is what makes the console follow; nothing else is
    // done here to turn following on again.
    for (int i = 0; i < 50; ++i)
        console.log(QStringLiteral("fin %1").arg(i));
    console.flush_all();
    QCOMPARE(bar->value(), bar->maximum());
}

// The counterpart of the test above. A position left by the user is kept while lines arrive, but
// once a scan has ended, coming back to the tab must show the last line.
void TestMainWindowStates::console_shows_its_end_when_shown_again_after_a_scan()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tabs = widget<QTabWidget>(window, "tabs");
    auto *console = widget<ScanConsole>(window, "console");
    auto *session = widget<ScanSession>(window, "scan_session");
    QScrollBar *bar = console->verticalScrollBar();
    // The console's place in the tab widget; it must change if the tabs are reordered.
    const int console_tab = 1;

    tabs->setCurrentIndex(console_tab);
    for (int i = 0; i < 200; ++i)
        window.console_tab().log(QStringLiteral("ligne %1").arg(i));
    console->flush_all();
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(0); // the user reads the start

    // The scan ends and more lines come while another tab is shown.
    tabs->setCurrentIndex(0);
    // Plays the end of a scan without running one. The lines that follow arrive while the console
    // is hidden, so the position cannot be put right until the tab is shown again, which is why
    // the last comparison is retried.
    Q_EMIT session->events().finished(ScanOutcome::completed(), 0);
    for (int i = 0; i < 200; ++i)
        window.console_tab().log(QStringLiteral("après %1").arg(i));
    console->flush_all();
    QTRY_VERIFY(!window.scan_busy());

    tabs->setCurrentIndex(console_tab);
    QTRY_COMPARE(bar->value(), bar->maximum());
    // Rules out the empty match where both value and maximum are 0, which is also where the user
    // had left the bar.
    QVERIFY(bar->value() > 0);
}

void TestMainWindowStates::saved_identity_is_said_on_the_status_bar()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    widget<QPushButton>(window, "identity_button")->click();
    auto *dialog = widget<IdentityDialog>(window, "identity_dialog");
    QVERIFY(dialog->isVisible());
    // An invalid address must keep the dialog open and leave the success message unsaid. The same
    // dialog is then corrected and saved, so a refusal must not prevent a second try.
    widget<QLineEdit>(*dialog, "identity_email")->setText(QStringLiteral("pas une adresse"));
    widget<QPushButton>(*dialog, "identity_save")->click();
    QVERIFY(dialog->isVisible());
    QVERIFY(window.statusBar()->currentMessage() != QStringLiteral("✅ Identité enregistrée."));

    widget<QLineEdit>(*dialog, "identity_email")->setText(QStringLiteral("zoe@exemple.fr"));
    widget<QPushButton>(*dialog, "identity_save")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("✅ Identité enregistrée."));
}

// The two phone rows are one number in two forms: +33 gives way to the leading 0 and the digits
// are grouped in pairs. The pseudonym contains digits without being a phone, so it too must leave
// the field empty.
void TestMainWindowStates::bloctel_number_is_the_searched_phone_only_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("number");
    QTest::newRow("national phone") << "0612345678"
                                    << "06 12 34 56 78";
    QTest::newRow("international phone") << "+33 6 12 34 56 78"
                                         << "06 12 34 56 78";
    QTest::newRow("e-mail") << "jean.dupont@exemple.fr"
                            << "";
    QTest::newRow("pseudonym") << "camille_75"
                               << "";
    QTest::newRow("name") << "Jean Dupont"
                          << "";
}

// The field held the number of an earlier search: a search of anything else empties it.
void TestMainWindowStates::bloctel_number_is_the_searched_phone_only()
{
    QFETCH(QString, term);
    QFETCH(QString, number);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *phone = widget<QLineEdit>(window, "b_phone");
    // A leftover that differs from every expected value, so a field the search did not touch fails
    // on each row.
    phone->setText(QStringLiteral("01 99 99 99 99"));
    widget<QLineEdit>(window, "query")->setText(term);
    window.search_tab().run_search();
    QCOMPARE(phone->text(), number);
    // run_search has started a scan. It is stopped and waited for so that the window is not
    // destroyed while one is running.
    widget<QPushButton>(window, "stop_scan")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.scan_busy(), 30000);
}

// What the memories stored, written through their own engines on the window's database.
void TestMainWindowStates::stored_timestamps_are_shown_as_dates_on_every_tab()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    {
        // The block ends the connection before the tabs read. These rows are written without the
        // window's knowledge, hence the refresh calls that follow.
        DatabaseManager db(DB_PATH);
        DomainMemory memory(db);
        memory.upsert_domain(QStringLiteral("site.fr"), {QStringLiteral("https://site.fr/")},
                             {QStringLiteral("contact@site.fr")});
        memory.save_snapshot(QStringLiteral("Camille"), 1, 1, 0, 0, 0, QString());
        EntityMemory entities(db);
        entities.remember(QStringLiteral("email"), QStringLiteral("contact@site.fr"),
                          QStringLiteral("https://site.fr/"), QStringLiteral("site.fr"));
        ScanDeltaReport::save(entities, QStringLiteral("Camille"), 1, 0, 0,
                              {QStringLiteral("https://site.fr/")});
        FraudDetector(db).add_report(QStringLiteral("domain"), QStringLiteral("site.fr"));
    }
    window.memory_tab().refresh();
    window.domain_cards_tab().refresh();
    window.entity_memory_tab().refresh();
    window.fraud_tab().refresh_reports();

    // Anchored at both ends: "05/03/2024 14:07" passes, while "2024-03-05 14:07:00" or a date
    // followed by seconds does not.
    static const QRegularExpression moment(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"));
    const auto cell = [&](const char *table, int column) {
        // Needs a first row in the table: item returns null for a cell that was never filled, so
        // the data written above must reach every table named below.
        return widget<QTableWidget>(window, table)->item(0, column)->text();
    };
    const auto first_line = [&](const char *box) {
        // The boxes start with the date followed by " — ", so the text before the first such dash
        // is the date alone.
        return widget<QTextEdit>(window, box)->toPlainText().section(QStringLiteral(" — "), 0, 0);
    };
    // The column numbers follow the layout of each tab's table; the entity table has two date
    // columns, 2 and 3.
    const QStringList shown = {cell("memory_table", 9),        cell("domain_cards_table", 7),
                               cell("entity_memory_table", 2), cell("entity_memory_table", 3),
                               first_line("snapshots_box"),    first_line("delta_box"),
                               first_line("fraud_reports_box")};
    for (const QString &text : shown)
        QVERIFY2(moment.match(text).hasMatch(), qPrintable(text));

    // Emitting the signal stands in for a click on the first card and fills the detail box. There
    // the date sits inside a longer text, so the pattern is searched for with its label and the
    // line end.
    Q_EMIT widget<QTableWidget>(window, "domain_cards_table")->cellClicked(0, 0);
    QVERIFY2(widget<QTextEdit>(window, "domain_card_detail")
                 ->toPlainText()
                 .contains(QRegularExpression(
                     QStringLiteral("Dernière analyse : \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d\n"))),
             qPrintable(widget<QTextEdit>(window, "domain_card_detail")->toPlainText()));
}

// The macro needs just the class declaration, so test bodies may follow it.
QTEST_MAIN(TestMainWindowStates)
void TestMainWindowStates::browser_reading_is_offered_to_blocked_engines_only_data()
{
    QTest::addColumn<int>("pages_read");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("offered");
    QTest::newRow("CAPTCHA") << 0 << "CAPTCHA" << true;
    QTest::newRow("JavaScript wall") << 0 << "JavaScript" << true;
    QTest::newRow("rate-limited") << 0 << "HTTP 429" << true;
    QTest::newRow("suspended") << 0 << "suspendu" << true;
    QTest::newRow("results read") << 3 << "OK" << false;
    QTest::newRow("unreachable: no network") << 0 << "injoignable" << false;
}

void TestMainWindowStates::browser_reading_is_offered_to_blocked_engines_only()
{
    QFETCH(int, pages_read);
    QFETCH(QString, state);
    QFETCH(bool, offered);
    WindowFixture fixture;
    ConsoleTab &console = fixture.window.console_tab();
    // The row is given straight to the console tab, with no search behind it. It is the only
    // engine shown, so the list holds exactly 1 entry or none.
    console.show_engine_row(0, QStringLiteral("Google"), 8, pages_read, 0, state);
    QCOMPARE(console.unread_engines().size(), offered ? 1 : 0);
}

#include "test_main_window_states.moc"
