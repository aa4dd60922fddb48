// The scan session alone: the worker's events run on the GUI thread in emission order,
// through the scheduler's slices, with the end-of-scan chain ahead of what is queued. Then as
// the window drives it: the events reach the console in the order they were emitted, a
// search typed while a scan ends is refused without starting anything, the console shows
// page text literally, a URL that fails is its own line, and the window's state follows the
// scan's outcome.

#include "config.h"
#include "scan/scan_events.h"
#include "scan/scan_outcome.h"
#include "scan/scan_session.h"
#include "scan/slice_scheduler.h"
#include "search/search_result.h"
#include "support/raw_sqlite.h"
#include "support/scan_worker_harness.h"
#include "support/turn_journal.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "theme/theme_manager.h"
#include "ui/tabs/console_tab.h"
#include "ui/tabs/search_tab.h"
#include "ui/widgets/scan_console.h"
#include "ui/window/main_window.h"
#include "web/http_client.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <QtTest>

namespace {

const QString BUSY_TOOLTIP = QStringLiteral(
    "Un scan est en cours : arrêtez-le avec « ⏹ Arrêter le scan » ou attendez sa fin.");
const QString STOPPED_MESSAGE
    = QStringLiteral("Scan arrêté — analyse actualisée sur des résultats partiels.");

// Two sites answering at once, each home page listing two e-mail addresses.
class TwoSites : public HttpClient
{
public:
    HttpResponse get(const QString &url, const HttpHeaders &, int,
                     const std::atomic_bool &) override
    {
        const QUrl parsed(url);
        if (parsed.path() != QLatin1String("/") && !parsed.path().isEmpty())
            return {404, QStringLiteral("Not found"), {}, {}};
        const QString host = parsed.host();
        return {
            200,
            QStringLiteral("<html><body><p>premier@%1</p><p>second@%1</p></body></html>").arg(host),
            {},
            {}};
    }
};

// Sites that take a while to answer each page, so that a scan can be stopped halfway.
class SlowSites : public TwoSites
{
public:
    HttpResponse get(const QString &url, const HttpHeaders &headers, int timeout,
                     const std::atomic_bool &cancel) override
    {
        QThread::msleep(20);
        return TwoSites::get(url, headers, timeout, cancel);
    }
};

QList<SearchResult> site_rows(const QStringList &urls)
{
    QList<SearchResult> rows;
    for (const QString &url : urls) {
        SearchResult row;
        row.title = url;
        row.url = url;
        row.source_type = QStringLiteral("site");
        rows.append(row);
    }
    return rows;
}

QStringList console_lines(MainWindow &window)
{
    auto *console = widget<ScanConsole>(window, "console");
    console->flush_all();
    return console->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

class TestScanSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void worker_events_run_in_order_in_slices_on_the_gui_thread();
    void events_reach_the_console_in_emission_order();
    void search_during_the_end_of_a_scan_is_refused();
    void console_shows_page_text_literally();
    void stop_button_ends_the_scan_on_what_was_found();
    void scan_that_read_nothing_says_so_on_the_dashboard();
    void a_url_that_fails_is_its_line_and_the_scan_goes_on();
    void window_state_follows_the_outcome_data();
    void window_state_follows_the_outcome();
    void end_of_scan_is_said_once_the_console_shows_every_line();
};

// Every event of a scan is already posted when the GUI thread first takes them in, and each
// e-mail takes 2 ms to handle: the scheduler spreads them over 5 ms slices, so no turn of the
// event loop handles more than three, whereas events that bypass its queue (connected
// straight to the handlers, queued or direct) would all run in one turn, or on the worker's
// thread. The chain started at `finished` runs before anything queued behind it.
void TestScanSession::worker_events_run_in_order_in_slices_on_the_gui_thread()
{
    const int sites = 12;
    const auto finder = std::make_shared<FakeContactFinder>([](const QString &url) {
        const QString host = QUrl(url).host();
        return contacts(host, 1, {QStringLiteral("a@") + host, QStringLiteral("b@") + host});
    });
    ScanSession session;
    TurnJournal journal;
    std::atomic_bool off_thread {false};
    const auto note = [&](const QString &what) {
        if (QThread::currentThread() != journal.thread())
            off_thread = true;
        else
            journal.note(what);
    };
    ScanEvents &events = session.events();
    connect(
        &events, &ScanEvents::progress, &journal,
        [&](const QString &line) {
            if (line.startsWith(QStringLiteral("🟢")))
                note(QStringLiteral("analyse ") + line.section(QStringLiteral(" — "), 1));
        },
        Qt::DirectConnection);
    connect(
        &events, &ScanEvents::domain_summary, &journal,
        [&](const QString &domain) { note(QStringLiteral("summary ") + domain); },
        Qt::DirectConnection);
    connect(
        &events, &ScanEvents::email_found, &journal,
        [&](const QString &email) {
            QThread::msleep(2);
            note(QStringLiteral("email ") + email);
            session.scheduler().request_refresh(&journal, [&] { note(QStringLiteral("refresh")); });
        },
        Qt::DirectConnection);
    connect(
        &events, &ScanEvents::finished, &journal,
        [&] {
            note(QStringLiteral("finished"));
            session.scheduler().run_chain({[&] {
                                               note(QStringLiteral("chain 1"));
                                               return SliceScheduler::Step::Done;
                                           },
                                           [&] {
                                               note(QStringLiteral("chain 2"));
                                               return SliceScheduler::Step::Done;
                                           }});
        },
        Qt::DirectConnection);
    connect(&session, &ScanSession::thread_ended, &journal,
            [&] { note(QStringLiteral("thread ended")); });

    QVERIFY(session.start(numbered_urls(sites), finder));
    // The GUI thread takes nothing in until the worker has posted everything.
    QElapsedTimer waiting;
    waiting.start();
    while (finder->call_count() < sites && waiting.elapsed() < 20000)
        QThread::msleep(5);
    QThread::msleep(300);
    journal.start_turn_marks();
    QVERIFY(journal.run_until([&] { return !session.busy() && !session.scanning(); }));
    QVERIFY(!off_thread);

    // Emission order: each site's block whole, then the end and its chain, then the rest.
    QStringList order;
    for (const QString &line : journal.lines()) {
        if (line != QLatin1String("|") && line != QLatin1String("refresh"))
            order.append(line);
    }
    QCOMPARE(order.size(), sites * 4 + 4);
    for (int i = 0; i < sites; ++i) {
        const QString domain = order.at(i * 4).section(QLatin1Char(' '), 1);
        QCOMPARE(order.mid(i * 4, 4),
                 (QStringList {"analyse " + domain, "summary " + domain, "email a@" + domain,
                               "email b@" + domain}));
    }
    QCOMPARE(order.mid(sites * 4),
             (QStringList {"finished", "chain 1", "chain 2", "thread ended"}));

    // Slices: at most three e-mails a turn, the refresh once at the end of each such turn,
    // one chain step a turn.
    int turns_with_emails = 0;
    for (const QStringList &turn : journal.turns()) {
        const int emails = static_cast<int>(turn.filter(QRegularExpression("^email ")).size());
        QVERIFY2(emails <= 3, qPrintable(turn.join(QStringLiteral(", "))));
        QVERIFY(!(turn.contains(QStringLiteral("chain 1"))
                  && turn.contains(QStringLiteral("chain 2"))));
        if (emails == 0)
            continue;
        ++turns_with_emails;
        QCOMPARE(turn.count(QStringLiteral("refresh")), 1);
        QCOMPARE(turn.last(), QStringLiteral("refresh"));
    }
    QVERIFY(turns_with_emails >= 8);
}

void TestScanSession::events_reach_the_console_in_emission_order()
{
    WindowFixture fixture(std::make_shared<TwoSites>());
    MainWindow &window = fixture.window;
    const QStringList urls
        = {QStringLiteral("https://alpha.example/"), QStringLiteral("https://beta.example/")};
    window.search_tab().show_results(QStringLiteral("ordre"), site_rows(urls));
    window.start_scan();
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 30000);

    // Every block "🟢 Analyse k/2 — {domain}" / "Pages : …" is followed by its own
    // e-mails before the next source's block starts, and the scan's end comes last.
    const QStringList lines = console_lines(window);
    static const QRegularExpression analysis(QStringLiteral("^▶ 🟢 Analyse (\\d)/2 — (.+)$"));
    QString block_domain;
    QStringList seen_blocks;
    QMap<QString, int> emails_in_block;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = analysis.match(line);
        if (match.hasMatch()) {
            block_domain = match.captured(2);
            seen_blocks.append(match.captured(1) + QLatin1Char(' ') + block_domain);
            continue;
        }
        if (line.startsWith(QStringLiteral("▶ Email fiable : "))) {
            const QString email = line.mid(QStringLiteral("▶ Email fiable : ").size());
            QVERIFY2(email.endsWith(QLatin1Char('@') + block_domain), qPrintable(line));
            ++emails_in_block[block_domain];
        }
    }
    QCOMPARE(seen_blocks.size(), 2);
    QVERIFY(seen_blocks.at(0).startsWith(QStringLiteral("1 ")));
    QVERIFY(seen_blocks.at(1).startsWith(QStringLiteral("2 ")));
    QCOMPARE(emails_in_block.value(QStringLiteral("alpha.example")), 2);
    QCOMPARE(emails_in_block.value(QStringLiteral("beta.example")), 2);
    const qsizetype end = lines.indexOf(QStringLiteral("▶ ✅ Scan contacts terminé."));
    QVERIFY(end > 0);
    for (qsizetype i = end + 1; i < lines.size(); ++i)
        QVERIFY2(!lines.at(i).startsWith(QStringLiteral("▶ Email fiable")), qPrintable(lines[i]));
}

void TestScanSession::search_during_the_end_of_a_scan_is_refused()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *query = widget<QLineEdit>(window, "query");
    auto *state = widget<QLabel>(window, "scan_state_label");
    auto *session = widget<ScanSession>(window, "scan_session");

    // Typed when the worker has finished, while the end-of-scan steps still run.
    auto *search_button = widget<QPushButton>(window, "search_button");
    bool tried = false;
    bool busy_then = false;
    bool button_enabled_then = true;
    QString tooltip_then;
    QString state_then;
    const QMetaObject::Connection attempt
        = connect(&session->events(), &ScanEvents::finished, &window, [&] {
              tried = true;
              busy_then = window.scan_busy();
              query->setText(QStringLiteral("deuxième"));
              QTest::keyClick(query, Qt::Key_Return);
              search_button->click();
              button_enabled_then = search_button->isEnabled();
              tooltip_then = search_button->toolTip();
              state_then = state->text();
          });
    query->setText(QStringLiteral("premier"));
    QTest::keyClick(query, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(tried, 30000);

    QVERIFY(busy_then);
    QVERIFY(!button_enabled_then);
    QCOMPARE(tooltip_then, BUSY_TOOLTIP);
    // The console has still to show the scan's last lines.
    QCOMPARE(state_then, QStringLiteral("Recherche en cours"));
    QCOMPARE(window.last_query(), QStringLiteral("premier"));
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 30000);
    QTRY_VERIFY(!window.scan_busy());
    QCOMPARE(raw_sqlite::column(DB_PATH, QStringLiteral("SELECT query FROM searches")),
             QStringList {QStringLiteral("premier")});
    // Once over, the state label no longer blinks: nothing of the refused search runs.
    const QString style = state->styleSheet();
    QTest::qWait(1000);
    QCOMPARE(state->text(), QStringLiteral("Recherche terminée"));
    QCOMPARE(state->styleSheet(), style);

    // The same search, typed again once the scan is over, runs.
    disconnect(attempt);
    query->setText(QStringLiteral("deuxième"));
    QTest::keyClick(query, Qt::Key_Return);
    QCOMPARE(window.last_query(), QStringLiteral("deuxième"));
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 30000);
}

void TestScanSession::console_shows_page_text_literally()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *console = widget<ScanConsole>(window, "console");
    const QStringList hostile = {
        QStringLiteral("Adresse : <img src=//127.0.0.1:9/x.png>"),
        QStringLiteral("Titre : <b>gras</b> &amp; <a href=\"https://x.example\">lien</a>"),
    };
    for (const QString &line : hostile)
        window.console_tab().log(line);
    const QStringList lines = console_lines(window);
    QCOMPARE(lines,
             (QStringList {QStringLiteral("▶ ") + hostile[0], QStringLiteral("▶ ") + hostile[1]}));
    const QString html = console->document()->toHtml();
    QVERIFY(!html.contains(QStringLiteral("<img")));
    QVERIFY(!html.contains(QStringLiteral("<b>")));
    QVERIFY(!html.contains(QStringLiteral("<a href")));
}

void TestScanSession::stop_button_ends_the_scan_on_what_was_found()
{
    WindowFixture fixture(std::make_shared<SlowSites>());
    MainWindow &window = fixture.window;
    auto *stop = widget<QPushButton>(window, "stop_scan");
    QVERIFY(!stop->isEnabled());
    QStringList urls;
    for (int i = 0; i < 30; ++i)
        urls << QStringLiteral("https://site%1.example/").arg(i);
    window.search_tab().show_results(QStringLiteral("arrêt"), site_rows(urls));
    window.start_scan();
    QVERIFY(stop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!window.found_contacts().emails.isEmpty(), 30000);
    stop->click();
    QVERIFY(!stop->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), STOPPED_MESSAGE, 30000);

    const QStringList lines = console_lines(window);
    static const QRegularExpression stopped(
        QStringLiteral("^▶ ⏹ Scan arrêté : (\\d+)/30 sources analysées\\.$"));
    const auto stop_line = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return stopped.match(line).hasMatch();
    });
    QVERIFY(stop_line != lines.cend());
    const QString done = stopped.match(*stop_line).captured(1);
    QVERIFY(done.toInt() < 30);
    // The dashboard says the reading is partial, with the worker's own figures.
    const QString reading = widget<QLabel>(window, "dashboard_reading")->text();
    QVERIFY2(reading.endsWith(QStringLiteral(" (scan arrêté : %1/30 sources).").arg(done)),
             qPrintable(reading));
    // The bar keeps the share analysed: a stopped scan is not 100 % done.
    QVERIFY(widget<QProgressBar>(window, "scan_progress_bar")->value() < 100);
    QVERIFY(std::find(stop_line, lines.cend(), QStringLiteral("▶ ✅ Scan contacts terminé."))
            != lines.cend());
    // What was found before the stop is stored and shown.
    const QStringList stored
        = raw_sqlite::column(DB_PATH, QStringLiteral("SELECT email FROM collected_emails"));
    QCOMPARE(stored.size(), window.found_contacts().emails.size());
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stop->isEnabled());
}

void TestScanSession::scan_that_read_nothing_says_so_on_the_dashboard()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    window.search_tab().show_results(QStringLiteral("hors ligne"),
                                     site_rows({QStringLiteral("https://injoignable.example/")}));
    window.start_scan();
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 30000);
    auto *reading = widget<QLabel>(window, "dashboard_reading");
    QCOMPARE(reading->text(),
             QStringLiteral("⚠ Aucune page n'a pu être lue : l'indice ci-dessous ne compte rien "
                            "tant qu'aucune page n'est lue."));
    QVERIFY(reading->styleSheet().contains(ThemeManager::WARNING_COLOR));
}

// A URL the finder refuses is that URL's line; the other site is still scanned and stored,
// and the scan ends as completed.
void TestScanSession::a_url_that_fails_is_its_line_and_the_scan_goes_on()
{
    WindowFixture fixture(std::make_shared<TwoSites>());
    MainWindow &window = fixture.window;
    const QString broken = QStringLiteral("https://[::1/contact");
    window.search_tab().show_results(QStringLiteral("panne"),
                                     site_rows({broken, QStringLiteral("https://alpha.example/")}));
    window.start_scan();
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 30000);

    const QStringList lines = console_lines(window);
    const QString error_line = QStringLiteral("▶    ⚠ Erreur sur %1 : ").arg(broken);
    QCOMPARE(lines.filter(QRegularExpression("^" + QRegularExpression::escape(error_line) + ".+"))
                 .size(),
             1);
    QCOMPARE(lines.count(QStringLiteral("▶ ✅ Scan contacts terminé.")), 1);
    QCOMPARE(raw_sqlite::column(DB_PATH,
                                QStringLiteral("SELECT email FROM collected_emails "
                                               "ORDER BY email")),
             (QStringList {"premier@alpha.example", "second@alpha.example"}));
    QCOMPARE(widget<QLabel>(window, "scan_state_label")->text(),
             QStringLiteral("Recherche terminée"));
}

void TestScanSession::window_state_follows_the_outcome_data()
{
    QTest::addColumn<ScanOutcome>("outcome");
    QTest::addColumn<QString>("eta");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("activity");
    QTest::addColumn<QString>("last_line");
    QTest::addColumn<QString>("status");

    QTest::newRow("completed") << ScanOutcome::completed() << "Recherche terminée"
                               << "Recherche terminée"
                               << "#45e07f"
                               << "Activité : scan terminé"
                               << "▶ ✅ Scan contacts terminé." << SCAN_DONE_MESSAGE;
    QTest::newRow("stopped") << ScanOutcome::stopped(3, 30) << "Recherche terminée"
                             << "Recherche terminée"
                             << "#45e07f"
                             << "Activité : scan terminé"
                             << "▶ ✅ Scan contacts terminé." << STOPPED_MESSAGE;
    // The remaining-time text says nothing of the state: "Erreur scan" used to make it
    // "running" again, and the end then claimed a normal end.
    QTest::newRow("failed") << ScanOutcome::failed(QStringLiteral("disque plein")) << "Erreur scan"
                            << "Recherche interrompue"
                            << "#ff6b6b"
                            << "Activité : scan interrompu"
                            << "▶ ⚠ Scan interrompu : disque plein"
                            << "⚠ Scan interrompu (disque plein) — Analyse intelligente "
                               "actualisée sur ce qui a été trouvé.";
}

// The test plays the worker's end on the session's events.
void TestScanSession::window_state_follows_the_outcome()
{
    QFETCH(ScanOutcome, outcome);
    QFETCH(QString, eta);
    QFETCH(QString, state);
    QFETCH(QString, colour);
    QFETCH(QString, activity);
    QFETCH(QString, last_line);
    QFETCH(QString, status);

    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *session = widget<ScanSession>(window, "scan_session");
    auto *state_label = widget<QLabel>(window, "scan_state_label");
    Q_EMIT session->events().eta(eta);
    QCOMPARE(widget<QLabel>(window, "scan_eta_label")->text(), eta);
    QCOMPARE(state_label->text(), QStringLiteral("En attente"));
    Q_EMIT session->events().finished(outcome, 0);

    // The end is said once the console has shown its last line.
    QCOMPARE(state_label->text(), QStringLiteral("En attente"));
    QCOMPARE(console_lines(window).last(), last_line);
    QCOMPARE(state_label->text(), state);
    QVERIFY2(state_label->styleSheet().contains(colour), qPrintable(state_label->styleSheet()));
    QCOMPARE(widget<QLabel>(window, "scan_activity_label")->text(), activity);
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), status, 30000);
    QTRY_VERIFY(!window.scan_busy());
    // Over, whatever the outcome: the state label no longer blinks.
    const QString style = state_label->styleSheet();
    QTest::qWait(1000);
    QCOMPARE(state_label->styleSheet(), style);
}

// The worker's lines come faster than the console shows them: the status bar's end message,
// the dashboard and the state "Recherche terminée" wait for the last of them, the balance line
// and the end line included, and the lines still queued then are shown without 70 ms each.
void TestScanSession::end_of_scan_is_said_once_the_console_shows_every_line()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *session = widget<ScanSession>(window, "scan_session");
    auto *console = widget<ScanConsole>(window, "console");
    auto *state = widget<QLabel>(window, "scan_state_label");
    window.console_tab().begin_search();
    const QString balance
        = QStringLiteral("🎯 Votre identifiant apparaît sur 3 page(s) de 3 site(s).");
    for (int line = 1; line <= 300; ++line)
        Q_EMIT session->events().progress(
            QStringLiteral("🟢 Analyse %1/300 — a.example").arg(line));
    Q_EMIT session->events().progress(balance);
    // The worker's last estimate comes before its end.
    Q_EMIT session->events().eta(QStringLiteral("Recherche terminée"));
    auto *eta = widget<QLabel>(window, "scan_eta_label");
    QVERIFY(eta->text() != QStringLiteral("Recherche terminée"));
    QStringList queued_when_said;
    QString state_when_said;
    QString eta_when_said;
    connect(window.statusBar(), &QStatusBar::messageChanged, &window, [&](const QString &message) {
        if (message == SCAN_DONE_MESSAGE) {
            queued_when_said = QStringList(console->pending().cbegin(), console->pending().cend());
            state_when_said = state->text();
            eta_when_said = eta->text();
        }
    });
    Q_EMIT session->events().finished(ScanOutcome::completed(), 0);
    QCOMPARE(state->text(), QStringLiteral("Recherche en cours"));
    QVERIFY(eta->text() != QStringLiteral("Recherche terminée"));
    QVERIFY(window.scan_busy());

    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 15000);
    QCOMPARE(queued_when_said, QStringList());
    QCOMPARE(state_when_said, QStringLiteral("Recherche terminée"));
    QCOMPARE(eta_when_said, QStringLiteral("Recherche terminée"));
    const QStringList lines = console->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("▶ ") + balance));
    QCOMPARE(lines.last(), QStringLiteral("▶ ✅ Scan contacts terminé."));
    QTRY_VERIFY(!window.scan_busy());
}

QTEST_MAIN(TestScanSession)
#include "test_scan_session.moc"
