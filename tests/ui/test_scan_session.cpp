// The scan session as the window drives it: the worker's events reach the console in the
// order they were emitted, a search typed while a scan ends is refused without starting
// anything, and the console shows page text literally.

#include "config.h"
#include "contacts/http_client.h"
#include "search/search_result.h"
#include "support/raw_sqlite.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "theme/theme_manager.h"
#include "ui/main_window.h"
#include "ui/scan_console.h"
#include "ui/scan_session.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <QtTest>

namespace {

const QString BUSY_MESSAGE
    = QStringLiteral("⚠ Un scan se termine encore : relancez la recherche dans un instant.");

// Two sites answering at once, each home page listing two e-mail addresses.
class TwoSites : public HttpClient
{
public:
    HttpResponse get(const QString &url, const HttpHeaders &, int) override
    {
        const QUrl parsed(url);
        if (parsed.path() != QLatin1String("/") && !parsed.path().isEmpty())
            return {404, QStringLiteral("Not found")};
        const QString host = parsed.host();
        return {200,
                QStringLiteral("<html><body><p>premier@%1</p><p>second@%1</p></body></html>")
                    .arg(host)};
    }
};

// Sites that take a while to answer each page, so that a scan can be stopped halfway.
class SlowSites : public TwoSites
{
public:
    HttpResponse get(const QString &url, const HttpHeaders &headers, int timeout) override
    {
        QThread::msleep(20);
        return TwoSites::get(url, headers, timeout);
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
    void events_reach_the_console_in_emission_order();
    void search_during_the_end_of_a_scan_is_refused();
    void console_shows_page_text_literally();
    void stop_button_ends_the_scan_on_what_was_found();
    void scan_that_read_nothing_says_so_on_the_dashboard();
};

void TestScanSession::events_reach_the_console_in_emission_order()
{
    WindowFixture fixture(std::make_shared<TwoSites>());
    MainWindow &window = fixture.window;
    const QStringList urls
        = {QStringLiteral("https://alpha.example/"), QStringLiteral("https://beta.example/")};
    window.show_results(QStringLiteral("ordre"), site_rows(urls));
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
    bool tried = false;
    bool busy_then = false;
    QString message_then;
    QString state_then;
    const QMetaObject::Connection attempt
        = connect(&session->events(), &ScanEvents::finished, &window, [&] {
              tried = true;
              busy_then = window.scan_busy();
              query->setText(QStringLiteral("deuxième"));
              QTest::keyClick(query, Qt::Key_Return);
              message_then = window.statusBar()->currentMessage();
              state_then = state->text();
          });
    query->setText(QStringLiteral("premier"));
    QTest::keyClick(query, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(tried, 30000);

    QVERIFY(busy_then);
    QCOMPARE(message_then, BUSY_MESSAGE);
    QCOMPARE(state_then, QStringLiteral("Recherche terminée"));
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
        window.log(line);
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
    window.show_results(QStringLiteral("arrêt"), site_rows(urls));
    window.start_scan();
    QVERIFY(stop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!window.found_contacts().emails.isEmpty(), 30000);
    stop->click();
    QVERIFY(!stop->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 30000);

    const QStringList lines = console_lines(window);
    static const QRegularExpression stopped(
        QStringLiteral("^▶ ⏹ Scan arrêté : (\\d+)/30 sources analysées\\.$"));
    const auto stop_line = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return stopped.match(line).hasMatch();
    });
    QVERIFY(stop_line != lines.cend());
    QVERIFY(stopped.match(*stop_line).captured(1).toInt() < 30);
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
    window.show_results(QStringLiteral("hors ligne"),
                        site_rows({QStringLiteral("https://injoignable.example/")}));
    window.start_scan();
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 30000);
    auto *reading = widget<QLabel>(window, "dashboard_reading");
    QCOMPARE(reading->text(),
             QStringLiteral("⚠ Aucune page n'a pu être lue : l'indice ci-dessous ne mesure que les "
                            "requêtes préparées, pas une exposition constatée."));
    QVERIFY(reading->styleSheet().contains(ThemeManager::WARNING_COLOR));
}

QTEST_MAIN(TestScanSession)
#include "test_scan_session.moc"
