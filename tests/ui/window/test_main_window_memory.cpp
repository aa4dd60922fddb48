// The memory tabs around a scan: the values new in each scan of a loopback web, on the
// Memory 2.0 tab and the console, and the exposure chart of the Halcyr Core tab.

#include "config.h"
#include "database/database_manager.h"
#include "intelligence/domain_memory.h"
#include "support/http_fixture.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/charts/exposure_chart.h"
#include "ui/tabs/search_tab.h"
#include "ui/widgets/scan_console.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString TERM = QStringLiteral("Jean Dupont");
const QString NOTHING_NEW = QStringLiteral("Rien de nouveau depuis le scan précédent.");

} // namespace

// Both tests scan the same loopback site twice for one term, each with its own server and window.
// What differs is what they read afterwards: the news box and console, or the chart's snapshots.
class TestMainWindowMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void news_of_two_scans_data();
    void news_of_two_scans();
    void chart_shows_the_snapshots_of_the_current_term();
};

// Each row gives the contact page served to the second scan, the exact text then expected in the
// news box, and the console line. An empty line means that the console must announce nothing.
void TestMainWindowMemory::news_of_two_scans_data()
{
    QTest::addColumn<QByteArray>("second_page");
    QTest::addColumn<QString>("second_box");
    QTest::addColumn<QString>("second_line");

    QTest::newRow("unchanged pages") << one_site_web::CONTACT_PAGE << NOTHING_NEW << QString();
    QByteArray with_address = one_site_web::CONTACT_PAGE;
    // Inserted before the closing tag of a copy, so the first scan's contact details all remain
    // and the address is the one new value. It spans two paragraphs, yet is expected as a single
    // entry joined by a comma.
    with_address.replace("</body>", "<p>3 avenue Foch</p><p>75016 Paris</p></body>");
    QTest::newRow("one more address")
        << with_address
        << QStringLiteral("Nouveautés de ce scan :\n\nEmails (0) :\n- Aucun\n\n"
                          "Téléphones (0) :\n- Aucun\n\nAdresses (1) :\n- 3 avenue Foch, 75016 "
                          "Paris")
        << QStringLiteral("🆕 1 nouvelle(s) donnée(s) depuis le scan précédent : 0 email(s), 0 "
                          "téléphone(s), 1 adresse(s).");
    QByteArray with_phone = one_site_web::CONTACT_PAGE;
    // A number introduced as a fax is expected among the phones, and the two other counts stay at
    // zero.
    with_phone.replace("</body>", "<p>Fax : 01 45 67 89 10</p></body>");
    QTest::newRow("one more phone")
        << with_phone
        << QStringLiteral("Nouveautés de ce scan :\n\nEmails (0) :\n- Aucun\n\n"
                          "Téléphones (1) :\n- 01 45 67 89 10\n\nAdresses (0) :\n- Aucune")
        << QStringLiteral("🆕 1 nouvelle(s) donnée(s) depuis le scan précédent : 0 email(s), 1 "
                          "téléphone(s), 0 adresse(s).");
}

void TestMainWindowMemory::news_of_two_scans()
{
    QFETCH(QByteArray, second_page);
    QFETCH(QString, second_box);
    QFETCH(QString, second_line);
    // Declared before the window, hence destroyed after it: the client inside the window has a
    // live server for as long as it exists.
    HttpFixture server;
    one_site_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *news_box = widget<QTextEdit>(window, "news_box");

    // A first scan of the term has no earlier one to tell news from: nothing is said new.
    scan_to_the_end(window, TERM);
    QCOMPARE(news_box->toPlainText(), QString());
    QString console = drained_console(window);
    QCOMPARE(console.count(QStringLiteral("🆕")), 0);

    // The same server goes on answering, so the port given to the client stays valid and only the
    // contact page can differ between the scans.
    one_site_web::serve(server, second_page);
    scan_to_the_end(window, TERM);
    QCOMPARE(news_box->toPlainText(), second_box);
    console = drained_console(window);
    if (second_line.isEmpty()) {
        QCOMPARE(console.count(QStringLiteral("🆕")), 0);
    } else {
        // Exactly one marker: a repeated announcement fails here, before the wording is compared.
        QCOMPARE(console.count(QStringLiteral("🆕")), 1);
        QVERIFY(console.contains(QStringLiteral("▶ ") + second_line));
        // Logged once the chain has run, after the fraud analysis.
        QVERIFY(console.lastIndexOf(second_line)
                > console.lastIndexOf(QStringLiteral("Scan contacts terminé")));
    }
    // The leading line break ties the match to the start of a console line, so a warning sign in
    // the middle of a message does not count.
    QVERIFY(!console.contains(QStringLiteral("\n▶ ⚠")));
}

void TestMainWindowMemory::chart_shows_the_snapshots_of_the_current_term()
{
    HttpFixture server;
    one_site_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *chart = widget<ExposureChart>(window, "exposure_chart");
    auto *tabs = widget<QTabWidget>(window, "tabs");
    QCOMPARE(chart->placeholder_text(),
             QStringLiteral("Aucun scan enregistré pour cette recherche."));
    // An earlier scan of another term stays off the chart.
    DatabaseManager db(DB_PATH);
    // The nines stand well apart from the single email, phone and address each scan finds, so the
    // counts tell whose snapshot the chart holds.
    DomainMemory(db).save_snapshot(QStringLiteral("Autre personne"), 5, 9, 9, 9, 9,
                                   QStringLiteral("autre"));

    // Two snapshots have been saved by the end of this scan, but the chart must hold one: the
    // other belongs to a different term.
    scan_to_the_end(window, TERM);
    QCOMPARE(chart->snapshots().size(), 1);
    QCOMPARE(chart->placeholder_text(), QString());
    scan_to_the_end(window, TERM);
    const QList<ScanSnapshot> snapshots = chart->snapshots();
    // The second scan finds the same values as the first and still adds a snapshot; identical
    // results are not merged.
    QCOMPARE(snapshots.size(), 2);
    for (const ScanSnapshot &snapshot : snapshots) {
        QCOMPARE(snapshot.query, TERM);
        QCOMPARE(snapshot.total_emails, 1);
        QCOMPARE(snapshot.total_phones, 1);
        QCOMPARE(snapshot.total_addresses, 1);
    }

    // The refresh button shows the chart of the term last searched.
    window.search_tab().show_results(QStringLiteral("Autre personne"), {});
    // Showing an empty result list changed the term without running a scan, so nothing was added
    // to the history. The button is looked up inside its own page, at index 5.
    QPushButton *refresh = button(*tabs->widget(5), QStringLiteral("🔄 Rafraîchir Halcyr Core"));
    QVERIFY(refresh);
    refresh->click();
    // The two snapshots of the first term must give way to the one saved by hand, recognised by
    // its nine emails.
    QCOMPARE(chart->snapshots().size(), 1);
    QCOMPARE(chart->snapshots().first().total_emails, 9);
}

QTEST_MAIN(TestMainWindowMemory)
#include "test_main_window_memory.moc"
