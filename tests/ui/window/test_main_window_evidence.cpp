// The pages that show the searched term, end to end: the real window searches a phone number,
// its real worker scans the loopback web of tests/support/exposure_web.h, and the window
// says where the number was found, stores it, shows it and prepares a request from it.

#include "config.h"
#include "database/database_manager.h"
#include "exposure/evidence_store.h"
#include "exposure/evidence_texts.h"
#include "support/desktop_opener.h"
#include "support/exposure_web.h"
#include "support/http_fixture.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/tabs/dashboard_tab.h"
#include "ui/tabs/evidence_tab.h"
#include "ui/tabs/rgpd_tab.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// The cells from top to bottom, so an index in this list is also a row number of the table. Each
// cell must hold an item, as item() gives null for a cell without one.
QStringList column(const QTableWidget *table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells.append(table->item(row, column)->text());
    return cells;
}

// A missing page gives a marker text instead of a null item, so a failed comparison prints what
// went wrong and a polling check can go on trying. Column 5 is the state.
QString status_of(const QTableWidget *table, const QString &url)
{
    const int row = static_cast<int>(column(table, 0).indexOf(url));
    return row < 0 ? QStringLiteral("<absent du tableau>") : table->item(row, 5)->text();
}

// Clears first so that the page is chosen alone. The address should be in the table: for an
// unknown one indexOf() gives -1 and no row ends up chosen.
void select_row_of(QTableWidget *table, const QString &url)
{
    table->clearSelection();
    table->selectRow(static_cast<int>(column(table, 0).indexOf(url)));
}

const QString TERM = QStringLiteral("06 12 34 56 78");
// Long on purpose: its query makes it wider than the Page column may grow, which the column test
// needs to reach the upper limit.
const QString LISTING = QStringLiteral("https://annuaire.example/fiche/jean-dupont-paris-75002"
                                       "?ref=recherche&page=3&tri=date&source=annuaire-inverse"
                                       "&session=8f3a2c9d1e7b4a6f");
const QString FORUM = QStringLiteral("https://forum.example/t/vends-velo/48213");
const QString AD = QStringLiteral("https://annonces.example/annonce/987654321");
const QString BACK = QStringLiteral("https://retour.example/profil/jdupont");

// Three stored pages of TERM, the forum's now "absente", the ad's "injoignable", shown by
// the evidence tab as the current search's.
void show_three_pages(MainWindow &window)
{
    // Writes the rows straight into the database, so the tests that use them need neither a server
    // nor a scan.
    DatabaseManager db(DB_PATH);
    EvidenceStore store(db);
    for (const QString &url : {LISTING, FORUM, AD})
        store.record_found({TERM, url, QUrl(url).host(), QStringLiteral("phone"), TERM,
                            QStringLiteral("Jean Dupont — téléphone : ") + TERM
                                + QStringLiteral(", joignable en semaine de 9 h à 18 h, fiche "
                                                 "mise à jour en décembre"),
                            QStringLiteral("Fiche")});
    // The two marks come after the pages are stored, as they change the state of a row found by
    // its term and its address.
    store.mark_absent(TERM, FORUM);
    store.mark_unreachable(TERM, AD);
    // The tab shows the pages of the current search, so the search is set to TERM before the tab
    // reads the database again.
    window.search_tab().show_results(TERM, {});
    window.evidence_tab().refresh();
}

// Works on its own copy, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Three tests go through a server and a real scan, because they check what the window does with
// pages that change. The two others store their rows directly, because they check only the table.
class TestMainWindowEvidence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_scan_shows_exactly_the_pages_that_show_the_term();
    void prepares_a_request_and_hands_pages_to_verify();
    void verify_now_reads_the_chosen_pages_again();
    void a_row_selected_without_the_current_cell_is_chosen();
    void columns_fit_and_states_are_told_apart_data();
    void columns_fit_and_states_are_told_apart();
};

// Scans twice. The first scan sets the console, the table and the dashboard against the same four
// pages; the second, after two removals, checks that the states change while the rows stay.
void TestMainWindowEvidence::a_scan_shows_exactly_the_pages_that_show_the_term()
{
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *tabs = widget<QTabWidget>(window, "tabs");
    auto *table = widget<QTableWidget>(window, "evidence_table");
    auto *dashboard_line = widget<QLabel>(window, "dashboard_evidence");

    // The tab comes right after the dashboard.
    int evidence_index = -1;
    int dashboard_index = -1;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(&window.evidence_tab()))
            evidence_index = i;
        if (tabs->widget(i)->isAncestorOf(&window.dashboard_tab()))
            dashboard_index = i;
    }
    QCOMPARE(evidence_index, dashboard_index + 1);
    QCOMPARE(tabs->tabText(evidence_index), QStringLiteral("🎯 Preuves"));
    QStringList headers;
    // The other helpers and tests use bare column numbers, 0 for the page and 5 for the state for
    // instance. This check is what ties those numbers to their headings.
    for (int c = 0; c < table->columnCount(); ++c)
        headers.append(table->horizontalHeaderItem(c)->text());
    QCOMPARE(headers, (QStringList {"Page", "Site", "Trouvé", "Extrait", "Vu le", "État"}));

    scan_to_the_end(window, exposure_web::TERM);

    const QStringList console = drained_console(window).split(QLatin1Char('\n'));
    // The second argument is the number as the page writes it. The four pages write one number in
    // four ways, the last with +33 in place of the leading 0, and the console must quote each as
    // it stands.
    const auto found_line = [](const QString &url, const QString &text) {
        return QStringLiteral("▶    🎯 Identifiant trouvé sur %1 : « %2 »").arg(url, text);
    };
    QCOMPARE(console.filter(QStringLiteral("🎯 Identifiant trouvé")),
             (QStringList {found_line(exposure_web::LISTING, "06 12 34 56 78"),
                           found_line(exposure_web::LISTING_HOME, "0612345678"),
                           found_line(exposure_web::FORUM, "06.12.34.56.78"),
                           found_line(exposure_web::AD, "+33612345678")}));
    const qsizetype end = console.indexOf(QStringLiteral("▶ ✅ Scan contacts terminé."));
    // Makes sure that the closing line was found and has a line before it, since the next check
    // reads the one just above.
    QVERIFY(end > 0);
    // Four pages but three sites: the listing and its home page are on the same one.
    QCOMPARE(console.at(end - 1),
             QStringLiteral("▶ 🎯 Votre identifiant apparaît sur 4 page(s) de 3 site(s)."));

    // Exactly the pages that show the term, stored and shown, last seen first.
    QCOMPARE(sorted(column(table, 0)), sorted(exposure_web::SHOWING));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(column(table, 4), QStringList(4, today));
    QCOMPARE(column(table, 5), QStringList(4, QStringLiteral("présente")));
    const int listing = static_cast<int>(column(table, 0).indexOf(exposure_web::LISTING));
    QCOMPARE(table->item(listing, 1)->text(), QStringLiteral("annuaire-a.fr"));
    QCOMPARE(table->item(listing, 2)->text(), QStringLiteral("06 12 34 56 78"));
    const QString excerpt = table->item(listing, 3)->text();
    // The excerpt is cut out of the middle of the page, hence a mark at both ends, and it must
    // hold the number with the words around it.
    QVERIFY2(excerpt.startsWith(QStringLiteral("…")) && excerpt.endsWith(QStringLiteral("…"))
                 && excerpt.contains(QStringLiteral("Tél. : 06 12 34 56 78")),
             qPrintable(excerpt));
    QCOMPARE(dashboard_line->text(),
             QStringLiteral("Exposition constatée : 4 page(s) sur 3 site(s) montrent votre "
                            "identifiant."));

    // The forum dropped the number and the ad is gone (404): read again, both are
    // "absente", and kept.
    exposure_web::serve(server, exposure_web::FORUM_WITHOUT_TERM);
    server.route(QStringLiteral("petites-c.fr"), QStringLiteral("/annonce"),
                 CannedResponse::html("", 404));
    // The same term is searched again in the same window, so the pages are matched with the rows
    // already stored.
    scan_to_the_end(window, exposure_web::TERM);

    // Still four rows: a page that lost the number changes state and is not dropped.
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(status_of(table, exposure_web::FORUM), QStringLiteral("absente"));
    QCOMPARE(status_of(table, exposure_web::AD), QStringLiteral("absente"));
    for (const QString &url : {exposure_web::LISTING, exposure_web::LISTING_HOME})
        QCOMPARE(status_of(table, url), QStringLiteral("présente"));
    // The dashboard counts only the pages that still show the number. The two left are the listing
    // and its home page, hence one site.
    QCOMPARE(dashboard_line->text(),
             QStringLiteral("Exposition constatée : 2 page(s) sur 1 site(s) montrent votre "
                            "identifiant."));
    const QStringList second = drained_console(window).split(QLatin1Char('\n'));
    // The last closing line is taken, so the check holds even if the lines of the first scan are
    // still in the text.
    QCOMPARE(second.at(second.lastIndexOf(QStringLiteral("▶ ✅ Scan contacts terminé.")) - 1),
             QStringLiteral("▶ 🎯 Votre identifiant apparaît sur 2 page(s) de 1 site(s)."));
}

// Goes through the three buttons of the tab: one opens the page, one fills in a request from the
// evidence, one hands the pages over to be read again.
void TestMainWindowEvidence::prepares_a_request_and_hands_pages_to_verify()
{
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *tabs = widget<QTabWidget>(window, "tabs");
    auto *table = widget<QTableWidget>(window, "evidence_table");
    auto *open = widget<QPushButton>(window, "evidence_open");
    auto *prepare = widget<QPushButton>(window, "evidence_prepare");
    auto *verify = widget<QPushButton>(window, "evidence_verify");
    scan_to_the_end(window, exposure_web::TERM);
    QCOMPARE(table->rowCount(), 4);

    // Nothing chosen: nothing to open or cite; every page can be verified.
    table->clearSelection();
    // Opening and preparing need a chosen page. Verifying does not, because without a choice it
    // takes them all.
    QVERIFY(!open->isEnabled());
    QVERIFY(!prepare->isEnabled());
    QVERIFY(verify->isEnabled());

    select_row_of(table, exposure_web::LISTING);
    QVERIFY(open->isEnabled());
    // Takes over https addresses, so the click is noted and no browser starts.
    DesktopOpener browser({QStringLiteral("https")});
    open->click();
    QCOMPARE(browser.opened, QList<QUrl> {QUrl(exposure_web::LISTING)});

    prepare->click();
    // Preparing also moves the user to the request tab, where the fields checked below are filled
    // in.
    QVERIFY(tabs->currentWidget()->isAncestorOf(&window.rgpd_tab()));
    QCOMPARE(widget<QLineEdit>(window, "rgpd_url")->text(), exposure_web::LISTING);
    QCOMPARE(widget<QLineEdit>(window, "rgpd_email")->text(),
             QStringLiteral("contact@annuaire-a.fr"));
    // The rows of the tab are in the same order as those of the table, so the row number found in
    // one serves in the other.
    const EvidenceRow &row = window.evidence_tab().rows().at(
        static_cast<int>(column(table, 0).indexOf(exposure_web::LISTING)));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Both values go in through a single arg() call, so a percent sign inside the snippet is not
    // taken for a place to fill.
    QCOMPARE(widget<QTextEdit>(window, "rgpd_data")->toPlainText(),
             QStringLiteral("06 12 34 56 78 (relevé le %1 sur cette page : « …%2… »)")
                 .arg(today, row.snippet));

    // "Vérifier maintenant" hands the chosen pages, or all of them, to the hook.
    QList<QStringList> handed;
    // Only notes the addresses it is given, so the test can compare the two clicks afterwards.
    window.evidence_tab().set_verify_hook([&](const QStringList &urls) { handed.append(urls); });
    QVERIFY(verify->isEnabled());
    verify->click();
    table->clearSelection();
    verify->click();
    // The first click hands the one chosen page; the second, with nothing chosen, hands all of
    // them in table order.
    QCOMPARE(handed, (QList<QStringList> {{exposure_web::LISTING}, column(table, 0)}));
}

// The window's own re-read: the forum dropped the number, the ad now answers 404, the listing
// still shows it; each row follows what its page shows now.
void TestMainWindowEvidence::verify_now_reads_the_chosen_pages_again()
{
    // The three pages are verified one at a time, each wait ending before the next click, because
    // the status bar keeps only the latest message.
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *table = widget<QTableWidget>(window, "evidence_table");
    auto *verify = widget<QPushButton>(window, "evidence_verify");
    scan_to_the_end(window, exposure_web::TERM);
    QCOMPARE(table->rowCount(), 4);

    // The page must change before the click: the verification compares what the server answers
    // now.
    exposure_web::serve(server, exposure_web::FORUM_WITHOUT_TERM);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    select_row_of(table, exposure_web::FORUM);
    verify->click();
    // The click returns before the page has been read, so the state is polled for up to 15
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(status_of(table, exposure_web::FORUM), QStringLiteral("absente"),
                              15000);
    // Read without polling: the message must already be out when the row changes state.
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("✅ Vérifié le %1 : votre identifiant n'apparaît plus sur %2.")
                 .arg(today, exposure_web::FORUM));

    server.route(QStringLiteral("petites-c.fr"), QStringLiteral("/annonce"),
                 CannedResponse::html("", 404));
    select_row_of(table, exposure_web::AD);
    verify->click();
    QTRY_COMPARE_WITH_TIMEOUT(status_of(table, exposure_web::AD), QStringLiteral("absente"), 15000);
    // A page that answers 404 gets the same state as one that lost the number, but a message of
    // its own.
    QCOMPARE(
        window.statusBar()->currentMessage(),
        QStringLiteral("✅ Vérifié le %1 : la page %2 n'existe plus.").arg(today, exposure_web::AD));

    select_row_of(table, exposure_web::LISTING);
    verify->click();
    // Here the wait is on the message, since the state was already "présente" before the click and
    // would pass at once.
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(),
                              QStringLiteral("⚠ Vérifié le %1 : votre identifiant apparaît "
                                             "toujours sur %2.")
                                  .arg(today, exposure_web::LISTING),
                              15000);
    QCOMPARE(status_of(table, exposure_web::LISTING), QStringLiteral("présente"));
}

// The keyboard and screen readers select a row without moving the current cell: the row is
// chosen all the same, and "🧹 Préparer la demande RGPD" cites it.
void TestMainWindowEvidence::a_row_selected_without_the_current_cell_is_chosen()
{
    // No server is needed: the rows are stored directly and no page is fetched.
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *table = widget<QTableWidget>(window, "evidence_table");
    auto *open = widget<QPushButton>(window, "evidence_open");
    auto *prepare = widget<QPushButton>(window, "evidence_prepare");
    show_three_pages(window);
    QCOMPARE(table->rowCount(), 3);
    // Puts the current cell on row 0 without touching the selection, so that current and selected
    // can be told apart below.
    table->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    table->clearSelection();
    QVERIFY(!prepare->isEnabled());

    const int forum = static_cast<int>(column(table, 0).indexOf(FORUM));
    // If the forum were on row 0, the selected row would also be the current one and the test
    // would prove nothing.
    QVERIFY(forum != 0);
    // Goes through the selection model because the table's own selectRow() would move the current
    // cell as well.
    table->selectionModel()->select(table->model()->index(forum, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Confirms the situation under test: one row is selected while the current cell is still on
    // another.
    QCOMPARE(table->currentRow(), 0);
    QVERIFY(open->isEnabled());
    QVERIFY(prepare->isEnabled());
    prepare->click();
    // The forum's address, and not that of row 0, shows that the button follows the selection.
    QCOMPARE(widget<QLineEdit>(window, "rgpd_url")->text(), FORUM);
}

// The column widths depend on the room there is, so the same checks run at three common window
// sizes.
void TestMainWindowEvidence::columns_fit_and_states_are_told_apart_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1600x900") << QSize(1600, 900);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// Page, Site, Trouvé, Vu le and État are shown whole; the snippet takes the rest, elided, whole
// in its tooltip; each state has a colour and an explanation of its own. Besides the three
// pages, one that shows the term again after a read without it.
void TestMainWindowEvidence::columns_fit_and_states_are_told_apart()
{
    QFETCH(QSize, size);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *tabs = widget<QTabWidget>(window, "tabs");
    auto *table = widget<QTableWidget>(window, "evidence_table");
    {
        // The block closes this connection before show_three_pages() opens its own on the same
        // file.
        DatabaseManager db(DB_PATH);
        EvidenceStore store(db);
        const FoundEvidence back {TERM,
                                  BACK,
                                  QUrl(BACK).host(),
                                  QStringLiteral("phone"),
                                  TERM,
                                  QStringLiteral("Profil de Jean, fiche mise à jour : ") + TERM,
                                  QStringLiteral("Profil")};
        // The order makes the state: found, then absent, then found again gives "réapparue".
        // Without the mark in between, the page would simply be present.
        store.record_found(back);
        store.mark_absent(TERM, BACK);
        store.record_found(back);
    }
    // Comes after the block because it refreshes the tab, which then shows the fourth page too.
    show_three_pages(window);
    // Back to the normal state first, as a maximised window would not keep the size asked for.
    window.showNormal();
    window.resize(size);
    tabs->setCurrentIndex(4);
    // The widths are final only once the window is on screen and its pending layout events have
    // run. Measured earlier, they would be those of another size.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    const QHeaderView *header = table->horizontalHeader();
    const int width = header->viewport()->width();
    for (int row = 0; row < table->rowCount(); ++row) {
        // A page shows whole up to a third of the table, elided in the middle beyond.
        const int page_needed = table->fontMetrics().horizontalAdvance(table->item(row, 0)->text());
        // With a table 1200 px wide the limit is 1200 / 3 - 24 = 376. An address of 250 px must
        // get more than 250, while one of 900 px needs to get only more than 376 and is shown
        // shortened.
        QVERIFY2(header->sectionSize(0) > std::min(page_needed, width / 3 - 24),
                 qPrintable(QStringLiteral("%1 %2 %3")
                                .arg(header->sectionSize(0))
                                .arg(page_needed)
                                .arg(width)));
        // The upper side of the same rule: at 1200 px the column may not pass 400 + 16 = 416,
        // however long the address.
        QVERIFY2(header->sectionSize(0) <= width / 3 + 16,
                 qPrintable(QStringLiteral("%1 %2").arg(header->sectionSize(0)).arg(width)));
        // Column 3 is left out, being the one that may be shortened. The width must be strictly
        // greater than the text, as a cell also has margins.
        for (int shown_whole : {1, 2, 4, 5}) {
            const QTableWidgetItem *item = table->item(row, shown_whole);
            const int needed = table->fontMetrics().horizontalAdvance(item->text());
            QVERIFY2(header->sectionSize(shown_whole) > needed,
                     qPrintable(QStringLiteral("%1: %2 px for %3")
                                    .arg(item->text())
                                    .arg(header->sectionSize(shown_whole))
                                    .arg(needed)));
        }
        QCOMPARE(header->sectionResizeMode(3), QHeaderView::Stretch);
        // These words are in the snippet of all four rows, and here they are looked for in the
        // tooltip because the cell itself may cut them off.
        QVERIFY(table->item(row, 3)->toolTip().contains(QStringLiteral("fiche mise à jour")));
        QCOMPARE(table->item(row, 0)->toolTip(),
                 widgets::plain_tooltip(table->item(row, 0)->text()));
    }
    // The columns together fit in the visible width, give or take one pixel, so there is nothing
    // to scroll sideways.
    QVERIFY(header->length() <= width + 1);
    // The snippet keeps room to be read.
    QVERIFY2(header->sectionSize(3) >= width / 5,
             qPrintable(QString::number(header->sectionSize(3))));

    QStringList colours;
    QStringList tooltips;
    // The order counts: the checks at the end look up the tooltips by place, 2 for the ad and 3
    // for the page that came back.
    for (const QString &url : {LISTING, FORUM, AD, BACK}) {
        const int row = static_cast<int>(column(table, 0).indexOf(url));
        const QTableWidgetItem *state = table->item(row, 5);
        colours.append(state->foreground().color().name());
        tooltips.append(state->toolTip());
    }
    QCOMPARE(column(table, 5).size(), 4);
    QCOMPARE(status_of(table, FORUM), QStringLiteral("absente"));
    QCOMPARE(status_of(table, AD), QStringLiteral("injoignable"));
    QCOMPARE(status_of(table, BACK), QStringLiteral("réapparue"));
    // If two states shared a colour or an explanation, one would be removed here and the count
    // below would fall under four. When the counts hold, nothing was removed and the places are
    // unchanged.
    colours.removeDuplicates();
    tooltips.removeDuplicates();
    QCOMPARE(colours.size(), 4);
    QCOMPARE(tooltips.size(), 4);
    // Black is what an item reports when no colour was set on it, so this checks that all four
    // states were given one.
    QVERIFY(!colours.contains(QColor(Qt::black).name()));
    QVERIFY(tooltips.at(2).contains(QStringLiteral("n'a pas pu être relue")));
    QVERIFY(tooltips.at(3).contains(QStringLiteral("de nouveau")));
}

QTEST_MAIN(TestMainWindowEvidence)
#include "test_main_window_evidence.moc"
