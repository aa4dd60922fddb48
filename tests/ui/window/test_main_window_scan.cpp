// End-to-end: the real window searches, its real worker scans a loopback HTTP server that
// plays the search engines and the sites they list, and the window stores and shows what
// was found. Only the transport is redirected to the server.

#include "config.h"
#include "intelligence/domain_memory.h"
#include "scan/scan_session.h"
#include "support/desktop_opener.h"
#include "support/dialog_closer.h"
#include "support/http_fixture.h"
#include "support/raw_sqlite.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/tabs/collect_tab.h"
#include "ui/tabs/entity_memory_tab.h"
#include "ui/tabs/report_tab.h"
#include "ui/widgets/scan_console.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

namespace {

// Typed into the query field, and expected back in the console, the summary and the stored
// snapshot.
const QString TERM = QStringLiteral("Jean Dupont");
// Written as the dialog closer records a box: title, a bar, then the text.
const QString CLOSE_QUESTION
    = APP_NAME + QStringLiteral("|Un scan est en cours. Quitter quand même ?");

// A Google result page: one redirect-form link, one direct link, one engine link (skipped).
const QByteArray RESULT_PAGE
    = "<html><body>"
      "<a href=\"/url?q=https://site-a.example/annonce&amp;sa=U\">Annonce</a>"
      "<a href=\"https://site-b.example/profil\">Profil</a>"
      "<a href=\"https://www.bing.com/search?q=x\">Bing</a>"
      "</body></html>";

// Three cases in one page: an address in mixed case that must come out in lower case, a no-reply
// address that must be dropped, and a postal address split over two paragraphs that must be joined
// as "12 rue des Lilas, 75011 Paris".
const QByteArray SITE_A_CONTACT
    = "<html><body><h1>Nous contacter</h1>"
      "<p>Écrivez à Contact@Site-A.example ou à NoReply@site-a.example.</p>"
      "<p>Téléphone : 01 42 68 53 00</p>"
      "<p>12 rue des Lilas</p><p>75011 Paris</p>"
      "</body></html>";

// The email stands only in the mailto link, not in the visible text, so it is found only if link
// targets are read as well.
const QByteArray SITE_B_LEGAL
    = "<html><body><p>Délégué à la protection des données : "
      "<a href=\"mailto:dpo@site-b.example\">écrire au DPO</a></p></body></html>";

// The result page links to /annonce and /profil, but the contacts are on /contact and
// /mentions-legales. They turn up only if the scan goes on from a result to the contact and legal
// pages of its site.
void serve_engines_and_sites(HttpFixture &server)
{
    server.route(QStringLiteral("www.google.com"), QStringLiteral("/search"),
                 CannedResponse::html(RESULT_PAGE));
    server.route(QStringLiteral("site-a.example"), QStringLiteral("/contact"),
                 CannedResponse::html(SITE_A_CONTACT));
    server.route(QStringLiteral("site-b.example"), QStringLiteral("/mentions-legales"),
                 CannedResponse::html(SITE_B_LEGAL));
}

// Reads the database file directly, past the window's own classes, so a check sees what was really
// stored. Queries on several columns join them in SQL, which gives one string per row.
QStringList query_column(const QString &sql)
{
    return raw_sqlite::column(DB_PATH, sql);
}

// Starts the search with the Return key in the query field, as a user would, and returns without
// waiting for the scan to end.
void search(MainWindow &window, const QString &term)
{
    auto *query = widget<QLineEdit>(window, "query");
    query->setText(term);
    QTest::keyClick(query, Qt::Key_Return);
}

// First row whose cell matches the text exactly, or -1. Callers use -1 both to detect a missing
// row and to prove that a domain is absent.
int row_of(const QTableWidget *table, int column, const QString &text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        // QTableWidget returns null for a cell that was never filled, so the item is tested before
        // its text is read.
        if (table->item(row, column) && table->item(row, column)->text() == text)
            return row;
    }
    return -1;
}

// Sorted so that a check covers which rows are present and not their ranking. Each row needs an
// item in this column.
QStringList sorted_column(const QTableWidget *table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells.append(table->item(row, column)->text());
    cells.sort();
    return cells;
}

} // namespace

// Each test builds its own window and runs a scan in it. What differs is the state around the
// scan: a normal end, a damaged record, a close in the middle, or moved tabs.
class TestMainWindowScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scan_collects_stores_and_refreshes();
    void group_message_goes_to_the_mail_client_in_bcc();
    void corrupted_memory_list_is_reported_and_window_keeps_working();
    void closing_during_a_scan_waits_for_it_and_keeps_its_contacts();
    void closing_during_a_scan_answered_no_keeps_it_running();
    void tabs_shown_by_the_scan_are_found_wherever_they_stand();
};

// Runs one scan and follows its contacts through each stage: the window's sets, the database, the
// console, the dashboard, the snapshot and its delta, then the domain and entity memories.
void TestMainWindowScan::scan_collects_stores_and_refreshes()
{
    HttpFixture server;
    serve_engines_and_sites(server);
    // The client is bound to the loopback port, so the scan can use the real host names while its
    // requests reach the test server.
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *tabs = widget<QTabWidget>(window, "tabs");
    auto *email_label = widget<QLabel>(window, "email_label");
    auto *email_box = widget<QTextEdit>(window, "email_box");
    auto *phone_label = widget<QLabel>(window, "phone_label");
    auto *addr_box = widget<QTextEdit>(window, "addr_box");
    auto *scan_state_label = widget<QLabel>(window, "scan_state_label");
    auto *scan_progress_bar = widget<QProgressBar>(window, "scan_progress_bar");
    auto *dashboard_summary = widget<QTextEdit>(window, "dashboard_summary");
    auto *dashboard_ranked = widget<QTableWidget>(window, "dashboard_ranked");
    auto *snapshots_box = widget<QTextEdit>(window, "snapshots_box");
    auto *delta_box = widget<QTextEdit>(window, "delta_box");
    auto *action_output = widget<QTextEdit>(window, "action_output");
    auto *core_ai_output = widget<QTextEdit>(window, "core_ai_output");
    auto *core_graph_output = widget<QTextEdit>(window, "core_graph_output");
    auto *memory_table = widget<QTableWidget>(window, "memory_table");
    auto *domain_cards_table = widget<QTableWidget>(window, "domain_cards_table");
    auto *domain_card_detail = widget<QTextEdit>(window, "domain_card_detail");
    auto *entity_memory_table = widget<QTableWidget>(window, "entity_memory_table");

    search(window, TERM);
    // Starting a search brings the console tab forward at once, before any result has come in.
    QCOMPARE(tabs->currentIndex(), 1);
    // The scan runs on a worker, so the event loop must turn until the final message shows. The
    // busy flag is waited for separately, since it may clear a little later than the message.
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 60000);
    QTRY_VERIFY(!window.scan_busy());

    // The contacts, filtered and normalised, in the window and in the database.
    const QSet<QString> expected_emails
        = {QStringLiteral("contact@site-a.example"), QStringLiteral("dpo@site-b.example")};
    const MainWindow::FoundContacts &found = window.found_contacts();
    // Compared as whole sets, so the no-reply address or any other stray contact would fail here,
    // not only a missing one.
    QCOMPARE(found.emails, expected_emails);
    QCOMPARE(found.phones, QSet<QString> {QStringLiteral("01 42 68 53 00")});
    QCOMPARE(found.addresses, QSet<QString> {QStringLiteral("12 rue des Lilas, 75011 Paris")});
    // The same two emails must have reached the table once each; a duplicate row would lengthen
    // the list.
    QCOMPARE(query_column(QStringLiteral("SELECT email FROM collected_emails ORDER BY email")),
             (QStringList {QStringLiteral("contact@site-a.example"),
                           QStringLiteral("dpo@site-b.example")}));
    // Each contact is credited to the page it was read on.
    QCOMPARE(
        query_column(QStringLiteral("SELECT source_url || ' ' || source_domain"
                                    " FROM collected_emails ORDER BY email")),
        (QStringList {QStringLiteral("https://site-a.example/contact site-a.example"),
                      QStringLiteral("https://site-b.example/mentions-legales site-b.example")}));
    // One row only, whatever the number of pages the scan read.
    QCOMPARE(query_column(QStringLiteral("SELECT phone FROM collected_phones")),
             QStringList {QStringLiteral("01 42 68 53 00")});
    QCOMPARE(email_label->text(), QStringLiteral("Adresses email regroupées : 2 / 25"));
    // The box lists one email per line, in the same alphabetical order as the query above.
    QCOMPARE(email_box->toPlainText(),
             QStringLiteral("contact@site-a.example\ndpo@site-b.example"));
    QCOMPARE(phone_label->text(), QStringLiteral("Téléphones collectés : 1"));
    QCOMPARE(addr_box->toPlainText(), QStringLiteral("12 rue des Lilas, 75011 Paris"));

    // Console lines are queued before they are shown, so the text is taken once the queue is
    // drained.
    const QString console = drained_console(window);
    QVERIFY(console.startsWith(QStringLiteral("▶ Recherche lancée : Jean Dupont\n")));
    QVERIFY(console.contains(QStringLiteral("▶ Email fiable : contact@site-a.example\n")));
    QVERIFY(console.contains(QStringLiteral("▶ Téléphone fiable collecté : 01 42 68 53 00\n")));
    QVERIFY(console.contains(QStringLiteral("▶ Adresse : 12 rue des Lilas, 75011 Paris\n")));
    QVERIFY(console.contains(QStringLiteral("▶ ✅ Scan contacts terminé.")));
    // Case is ignored because the page spells the address "NoReply".
    QVERIFY(!console.contains(QStringLiteral("noreply"), Qt::CaseInsensitive));
    // The window itself reported no failure; the engines the server does not play answer
    // 404, which their own lines say.
    QVERIFY(!console.contains(QStringLiteral("\n▶ ⚠")));
    // The result page has three links and the one to Bing is dropped, which leaves 2. Engine lines
    // are indented by extra spaces after the arrow, so the check above for window failures does
    // not match their warnings.
    QVERIFY(console.contains(QStringLiteral("\n▶    Moteur Google : 2 lien(s) exploitable(s).\n")));
    QVERIFY(console.contains(
        QStringLiteral("\n▶    ⚠ Moteur Bing : erreur HTTP 404 — résultats non lus.\n")));
    QVERIFY(console.contains(QStringLiteral("\n▶ Bilan des moteurs : 1 lu(s), ")));

    // The engine table: one row per engine, in engine order, with what each one gave.
    auto *engine_table = widget<QTableWidget>(window, "engine_table");
    // The headers fix the column numbers used below: 0 for the engine, 1 for queries, 2 for pages
    // read and 4 for the state.
    QStringList headers;
    for (int column = 0; column < engine_table->columnCount(); ++column)
        headers << engine_table->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, (QStringList {"Moteur", "Requêtes", "Lues", "Liens", "État"}));
    QVERIFY(engine_table->rowCount() >= 2);
    QCOMPARE(engine_table->item(0, 0)->text(), QStringLiteral("Google"));
    QCOMPARE(engine_table->item(0, 4)->text(), QStringLiteral("OK"));
    // As many pages read as queries sent: not one Google query failed. The two cells are compared
    // with each other, so the test does not depend on how many queries a term produces.
    QCOMPARE(engine_table->item(0, 2)->text(), engine_table->item(0, 1)->text());
    QCOMPARE(engine_table->item(1, 0)->text(), QStringLiteral("Bing"));
    // Bing has no route on the server, so none of its pages counts as read and its state shows the
    // HTTP code.
    QCOMPARE(engine_table->item(1, 2)->text(), QStringLiteral("0"));
    QCOMPARE(engine_table->item(1, 4)->text(), QStringLiteral("HTTP 404"));
    // With the scan over there is nothing left to stop.
    QVERIFY(!widget<QPushButton>(window, "stop_scan")->isEnabled());
    QVERIFY(widget<QLabel>(window, "dashboard_reading")
                ->text()
                .startsWith(QStringLiteral("Pages lues : ")));

    // The end of the scan refreshed every view and switched to the dashboard.
    QCOMPARE(tabs->currentIndex(), 3);
    QCOMPARE(scan_state_label->text(), QStringLiteral("Recherche terminée"));
    QCOMPARE(scan_progress_bar->value(), 100);
    // Kept in a variable because the stored snapshot must hold exactly this text, which is checked
    // further down.
    const QString summary = dashboard_summary->toPlainText();
    // The 110 counts the URLs generated for the term, not the pages found; the snapshot must
    // repeat the same number.
    QVERIFY(summary.endsWith(QStringLiteral(
        "\nRecherche : Jean Dupont\nURLs générées : 110\n\nConseil Ombrelis :\n"
        "Traiter d'abord les domaines avec RGPD, Privacy, DPO, Contact ou Mentions légales.\n")));
    // The found pages are ranked, never the engines' query URLs.
    QCOMPARE(dashboard_ranked->rowCount(), 2);
    // Column 2 holds the domain. The order of the two sites is left open, since only their
    // presence matters here.
    QCOMPARE(sorted_column(dashboard_ranked, 2),
             (QStringList {QStringLiteral("site-a.example"), QStringLiteral("site-b.example")}));
    QCOMPARE(dashboard_ranked->item(0, 4)->foreground().color(), QColor(Qt::cyan));

    // Read as term, URLs, emails, phones and addresses: 110 URLs, then 2, 1 and 1 as in the found
    // contacts. A single row also shows that one scan takes one snapshot.
    QCOMPARE(query_column(QStringLiteral("SELECT query || '|' || total_urls || '|' || total_emails "
                                         "|| '|' || total_phones || '|' || total_addresses "
                                         "FROM scan_snapshots")),
             QStringList {QStringLiteral("Jean Dupont|110|2|1|1")});
    QCOMPARE(query_column(QStringLiteral("SELECT summary FROM scan_snapshots")),
             QStringList {summary});
    QVERIFY(snapshots_box->toPlainText().contains(
        QStringLiteral(" — Jean Dupont\nURLs: 110 | Importants: ")));
    // The first scan of a fresh database has nothing to compare with, so all that it found counts
    // as new: 2 emails, 1 phone, 1 address and 2 domains.
    QCOMPARE(
        query_column(QStringLiteral("SELECT new_emails || '|' || new_phones || '|' || "
                                    "new_addresses || '|' || new_domains || '|' || "
                                    "delta_report FROM scan_deltas")),
        QStringList {QStringLiteral("2|1|1|2|Snapshot Memory 2.0 : {'address': 1, 'email': 2}")});
    // The tab shows the same four counts as the stored row, followed by its report text.
    QVERIFY(delta_box->toPlainText().contains(
        QStringLiteral("Nouveaux emails: 2 | téléphones: 1 | adresses: 1 | domaines: 2\n"
                       "Snapshot Memory 2.0 : {'address': 1, 'email': 2}")));

    // For these three views it is enough that the refresh filled them.
    QVERIFY(action_output->toPlainText().size() > 0);
    QVERIFY(core_ai_output->toPlainText().size() > 0);
    QVERIFY(core_graph_output->toPlainText().size() > 0);

    // Memories: each contact belongs to the site where it was read; no search engine has a
    // profile, a card or an entity's domain.
    const int site_a_row = row_of(memory_table, 0, QStringLiteral("site-a.example"));
    QVERIFY(site_a_row >= 0);
    QCOMPARE(memory_table->item(site_a_row, 3)->text(), QStringLiteral("1"));
    QCOMPARE(memory_table->item(site_a_row, 4)->text(), QStringLiteral("0"));
    QCOMPARE(memory_table->item(site_a_row, 5)->text(), QStringLiteral("1"));
    QVERIFY(row_of(memory_table, 0, QStringLiteral("site-b.example")) >= 0);
    // The scan queried search engines, yet their hosts must not be remembered as sites that hold
    // contacts.
    for (const char *engine : {"google.com", "bing.com", "ecosia.org"}) {
        QCOMPARE(row_of(memory_table, 0, QLatin1String(engine)), -1);
        QCOMPARE(row_of(domain_cards_table, 0, QLatin1String(engine)), -1);
    }
    // Counts the stored profiles too, so a host that the tables happened not to show would still
    // be noticed.
    QCOMPARE(query_column(QStringLiteral("SELECT COUNT(*) FROM domain_profiles")),
             QStringList {QStringLiteral("2")});
    const int card_row = row_of(domain_cards_table, 0, QStringLiteral("site-b.example"));
    QVERIFY(card_row >= 0);
    // Emitting the signal stands in for a mouse click on that row. The row is looked up first, as
    // the order of the cards is not fixed.
    Q_EMIT domain_cards_table->cellClicked(card_row, 3);
    const QString card = domain_card_detail->toPlainText();
    QVERIFY(card.startsWith(
        QStringLiteral("FICHE DOMAINE — site-b.example\n\nIndice de confiance : ")));
    // The blank line after the address closes the section, so an email of the other site listed in
    // the same card would break the match.
    QVERIFY2(card.contains(QStringLiteral("\nEmails :\n- dpo@site-b.example\n\n")),
             qPrintable(card));
    // The card keeps the page that the engine returned, although the email itself was read on
    // /mentions-legales.
    QVERIFY(card.contains(QStringLiteral("https://site-b.example/profil")));
    QVERIFY(card.endsWith(QStringLiteral("\nNotes :\nAucune note.\n")));

    // One row per remembered entity; the value is in column 1, its type in column 0 and its domain
    // in column 5.
    QCOMPARE(entity_memory_table->rowCount(), 3);
    const int entity_row = row_of(entity_memory_table, 1, QStringLiteral("dpo@site-b.example"));
    QVERIFY(entity_row >= 0);
    QCOMPARE(entity_memory_table->item(entity_row, 0)->text(), QStringLiteral("email"));
    QCOMPARE(entity_memory_table->item(entity_row, 5)->text(), QStringLiteral("site-b.example"));

    // The user agent of every request.
    const QList<RecordedRequest> requests = server.requests();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().header("User-Agent"),
             QStringLiteral("Ombrelis-Pro/2.0 (+%1)").arg(BRAND_SITE).toUtf8());
}

// Scans, opens the group message, then compares the mailto URL handed to the desktop with the text
// left in the body field.
void TestMainWindowScan::group_message_goes_to_the_mail_client_in_bcc()
{
    HttpFixture server;
    serve_engines_and_sites(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *body_box = widget<QTextEdit>(window, "body");
    // Takes the mailto URLs in place of a mail program, so the test can read what would have been
    // sent to it.
    DesktopOpener mail_client({QStringLiteral("mailto")});

    search(window, TERM);
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 60000);

    // Emptied first, so that the text read back afterwards is the one open_group() wrote.
    body_box->clear();
    window.collect_tab().open_group();
    QCOMPARE(mail_client.opened.size(), 1);
    const QString body = body_box->toPlainText();
    QVERIFY(body.startsWith(QStringLiteral("Bonjour,\n\nJe vous contacte au sujet des pages "
                                           "suivantes listées dans Ombrelis Pro :\n\n- https://")));
    // The contacts of both sites are gathered in one list, followed by the phone section.
    QVERIFY2(body.contains(QStringLiteral("Emails fiables :\ncontact@site-a.example\n"
                                          "dpo@site-b.example\n\nTéléphones :\n01 42 68 53 00\n")),
             qPrintable(body));

    const QByteArray url = mail_client.opened.first().toEncoded();
    // Recipients are in bcc, with nothing after "mailto:", so they do not see one another. "@"
    // becomes %40 and the separating comma %2C, while "é" becomes the two UTF-8 bytes %C3%A9.
    const QByteArray expected_head
        = "mailto:?bcc=contact%40site-a.example%2Cdpo%40site-b.example"
          "&subject=Demande%20de%20suppression%20de%20donn%C3%A9es%20personnelles&body=";
    QVERIFY2(url.startsWith(expected_head), url.left(200).constData());
    // What follows "&body=" is decoded and must equal the field exactly: line breaks, accents and
    // any "&" in the page URLs have to survive the encoding.
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(expected_head.size()))),
             body);
}

// Damages one stored list before the scan and checks that the refresh stops there with a message,
// while the views that do not need the list go on working.
void TestMainWindowScan::corrupted_memory_list_is_reported_and_window_keeps_working()
{
    HttpFixture server;
    serve_engines_and_sites(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *dashboard_summary = widget<QTextEdit>(window, "dashboard_summary");
    auto *core_ai_output = widget<QTextEdit>(window, "core_ai_output");
    auto *tabs = widget<QTabWidget>(window, "tabs");
    auto *entity_memory_table = widget<QTableWidget>(window, "entity_memory_table");
    auto *domain_cards_table = widget<QTableWidget>(window, "domain_cards_table");
    auto *domain_card_detail = widget<QTextEdit>(window, "domain_card_detail");
    // A second connection to the window's database, used to add a profile through the normal code
    // so that only the damaged column is unusual.
    DatabaseManager db(DB_PATH);
    DomainMemory(db).upsert_domain(QStringLiteral("broken.example"),
                                   {QStringLiteral("https://broken.example/")});
    // The stored text becomes ["unterminated, with neither the closing quote nor the bracket, so
    // it cannot be parsed as a JSON list. It is written in raw SQL to get past the code that
    // builds valid lists.
    raw_sqlite::execute(DB_PATH,
                        QStringLiteral("UPDATE domain_profiles SET emails = '[\"unterminated' "
                                       "WHERE domain = 'broken.example'"));

    search(window, TERM);
    // Waits on the busy flag and not on the usual final message, because here the status bar ends
    // up showing the failure. The refresh comes after the scan, hence the second, shorter wait.
    QTRY_VERIFY_WITH_TIMEOUT(!window.scan_busy(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(window.statusBar()->currentMessage().startsWith(QStringLiteral("⚠ ")),
                             5000);
    const QString failure = window.statusBar()->currentMessage();
    QVERIFY2(failure.startsWith(QStringLiteral("⚠ Actualisation après le scan interrompue : ")),
             qPrintable(failure));
    // The same failure goes to the status bar and, after an arrow, to the console.
    QVERIFY(drained_console(window).contains(QStringLiteral("▶ ") + failure));
    // The chain stopped at the memory table: the dashboard before it is filled, the
    // views after it are not, and the tab did not switch.
    QVERIFY(!dashboard_summary->toPlainText().isEmpty());
    QVERIFY(core_ai_output->toPlainText().isEmpty());
    // Still the console tab from the start of the search: the switch to the dashboard comes only
    // after a complete refresh.
    QCOMPARE(tabs->currentIndex(), 1);

    // The refresh button reports the same failure; the views that do not read the broken
    // list still work.
    QPushButton *refresh = button(*tabs->widget(5), QStringLiteral("🔄 Rafraîchir Halcyr Core"));
    QVERIFY(refresh);
    refresh->click();
    QVERIFY(window.statusBar()->currentMessage().startsWith(
        QStringLiteral("⚠ Halcyr Core indisponible : ")));
    // The contacts were stored before the refresh broke off, so this view finds its three entities
    // as soon as it is refreshed by itself.
    window.entity_memory_tab().refresh();
    QCOMPARE(entity_memory_table->rowCount(), 3);
    window.core_ai_tab().refresh();
    QVERIFY(!core_ai_output->toPlainText().contains(QStringLiteral("indisponible")));

    // The interrupted refresh is not relied on to fill the cards, so one row is set up by hand.
    // The table takes ownership of the new item.
    domain_cards_table->setRowCount(1);
    domain_cards_table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("broken.example")));
    // Opening the card reads the damaged list; the error must appear in the detail pane instead of
    // a card.
    Q_EMIT domain_cards_table->cellClicked(0, 0);
    QVERIFY(
        domain_card_detail->toPlainText().startsWith(QStringLiteral("Erreur fiche domaine : ")));
}

// Closes the window in the middle of a scan, answers yes, and checks that the window stays until
// the scan has ended and that the contacts found so far are in the database.
void TestMainWindowScan::closing_during_a_scan_waits_for_it_and_keeps_its_contacts()
{
    // The window is destroyed before the database is read: it is built here, not by a
    // WindowFixture.
    TempWorkdir workdir;
    HttpFixture server;
    serve_engines_and_sites(server);
    // Every Bing result page hangs: the pool ends up waiting on them.
    server.route(QStringLiteral("www.bing.com"), QStringLiteral("/search"), CannedResponse::hang());
    // The window receives only a pointer to it, so it is declared first and outlives the window.
    RecordingAudio audio(workdir.path());
    // Held by a unique_ptr so that the test can destroy the window at a chosen moment and then
    // look at the database.
    auto window = std::make_unique<MainWindow>(&audio, CurlHttpClient::loopback(server.port()));
    auto *session = widget<ScanSession>(*window, "scan_session");
    window->show();

    search(*window, TERM);
    // By now a contact of the second site has come in, while the hanging Bing requests keep the
    // scan from ending. Without them the scan might be over before the close.
    QTRY_VERIFY_WITH_TIMEOUT(
        window->found_contacts().emails.contains(QStringLiteral("dpo@site-b.example")), 30000);
    QVERIFY(session->scanning());

    // Must exist before close(), since it answers the question that the close brings up.
    DialogCloser closer;
    closer.answer = QStringLiteral("Oui");
    window->close();
    QVERIFY(window->isVisible()); // the close asks, then waits for the scan
    QTRY_COMPARE(closer.seen(), QStringList {CLOSE_QUESTION});
    // The window disappears only once the scan has stopped, which the next check confirms. The
    // limit leaves time for the hanging requests to be given up.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 20000);
    QVERIFY(!session->scanning());
    // Destroying the window ends its own use of the database, so the query below sees only what
    // was kept for good.
    window.reset();

    QCOMPARE(query_column(QStringLiteral("SELECT email FROM collected_emails ORDER BY email")),
             (QStringList {QStringLiteral("contact@site-a.example"),
                           QStringLiteral("dpo@site-b.example")}));
}

// The same close answered with no: the window stays, the scan goes on, and a later close has to
// ask again.
void TestMainWindowScan::closing_during_a_scan_answered_no_keeps_it_running()
{
    HttpFixture server;
    serve_engines_and_sites(server);
    server.route(QStringLiteral("www.bing.com"), QStringLiteral("/search"), CannedResponse::hang());
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *session = widget<ScanSession>(window, "scan_session");
    window.show();
    search(window, TERM);
    // Any email will do as proof that the scan is under way; the hanging Bing pages then keep it
    // running for the rest of the test.
    QTRY_VERIFY_WITH_TIMEOUT(!window.found_contacts().emails.isEmpty(), 30000);

    DialogCloser closer;
    closer.answer = QStringLiteral("Non");
    window.close();
    QTRY_COMPARE(closer.seen(), QStringList {CLOSE_QUESTION});
    // Gives the event loop time to carry out a close that was wrongly accepted; checked at once,
    // the window would still look open.
    QTest::qWait(200);
    QVERIFY(window.isVisible());
    QVERIFY(session->scanning());
    // An enabled stop button shows that the interface also still treats the scan as running.
    QVERIFY(widget<QPushButton>(window, "stop_scan")->isEnabled());
    // Asked again, the question comes again.
    window.close();
    // The list keeps both boxes, so 2 means that the first refusal was not remembered as an
    // answer.
    QTRY_COMPARE(closer.boxes.size(), 2);
    QVERIFY(session->scanning());
    // The hanging requests would hold the scan open, so it is told to stop before the fixture
    // takes the window down.
    widget<QPushButton>(window, "stop_scan")->click();
}

// Checks that the scan finds its tabs by what they contain and not by a fixed position.
void TestMainWindowScan::tabs_shown_by_the_scan_are_found_wherever_they_stand()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *tabs = widget<QTabWidget>(window, "tabs");
    // A new tab before the others moves every tab one place on.
    tabs->insertTab(0, new QWidget, QStringLiteral("Nouvel onglet"));
    auto *console = widget<ScanConsole>(window, "console");
    auto *dashboard_summary = widget<QTextEdit>(window, "dashboard_summary");

    search(window, TERM);
    // Asks whether the visible page contains the console, which holds at any index. The same test
    // is used for the dashboard once the scan is done.
    QVERIFY(tabs->currentWidget()->isAncestorOf(console));
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 60000);
    QVERIFY(tabs->currentWidget()->isAncestorOf(dashboard_summary));
    // The scan must be over before the fixture destroys the window at the end of the test.
    QTRY_VERIFY(!window.scan_busy());
}

QTEST_MAIN(TestMainWindowScan)
#include "test_main_window_scan.moc"
