// The sites a scan found, not the engines it asked: the real window scans the loopback web of
// tests/support/exposure_web.h, and every memory, card, ranking, plan and map is about the
// sites where the data is, never about the search engine whose result page led there.

#include "config.h"
#include "contacts/search_engines.h"
#include "support/exposure_web.h"
#include "support/http_fixture.h"
#include "support/raw_sqlite.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/charts/propagation_map_view.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QLabel>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// Reads one column's text from top to bottom. A row needs an item in that column, because item()
// returns null for an unset cell and the result is dereferenced unchecked.
QStringList column(const QTableWidget *table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells.append(table->item(row, column)->text());
    return cells;
}

// Takes its list by value, so the caller's copy keeps its order. Used where a check is about which
// entries are present and not about their sequence.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Reads the database file directly instead of asking the window, so a check made with it covers
// what was really stored.
QStringList query_column(const QString &sql)
{
    return raw_sqlite::column(DB_PATH, sql);
}

// The engine markers ("google." ...) a text holds.
QStringList engines_in(const QString &text)
{
    QStringList found;
    for (const QString &marker : SearchEngines::SEARCH_ENGINE_DOMAINS) {
        if (text.contains(marker))
            found.append(marker);
    }
    return found;
}

// Served by the legal page below, then expected again in the domain card, the plan and the map.
// The SQL of the older-file test spells the same address out, so change both together.
const QString DPO = QStringLiteral("dpo@annuaire-a.fr");

// The loopback web of exposure_web, the directory's legal page naming its officer.
void serve(HttpFixture &server)
{
    exposure_web::serve(server);
    server.route(
        QStringLiteral("annuaire-a.fr"), QStringLiteral("/mentions-legales"),
        CannedResponse::html("<p>Délégué à la protection des données : " + DPO.toUtf8() + "</p>"));
}

// Returns the count as text. A domain without a row gives the placeholder, which keeps "never
// profiled" apart from a stored count of 0.
QString scan_count_of(const QString &domain)
{
    return raw_sqlite::column(DB_PATH,
                              QStringLiteral("SELECT scan_count FROM domain_profiles"
                                             " WHERE domain = ?"),
                              {domain})
        .value(0, QStringLiteral("<aucun profil>"));
}

} // namespace

// Each test starts its own server and its own window, so no count or profile carries over from one
// test to the next. The server is declared before the fixture because the HTTP client needs its
// port; being destroyed in reverse order, the window also goes before the server it talks to.
class TestMainWindowFoundSites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void every_view_is_about_the_sites_found();
    void a_site_counts_one_scan_per_scan();
    void what_an_older_file_credited_to_engines_is_kept_and_not_shown();
    void no_page_read_ranks_nothing();
    void an_engine_extract_is_evidence_until_the_page_is_read();
};

void TestMainWindowFoundSites::every_view_is_about_the_sites_found()
{
    HttpFixture server;
    serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    // Everything below reads the state left by a finished scan, so this has to return before the
    // first check.
    scan_to_the_end(window, exposure_web::TERM);

    // The found pages, kept for the search: one row per URL, with the engine and the query.
    QCOMPARE(query_column(QStringLiteral("SELECT url FROM found_pages ORDER BY id")),
             exposure_web::FOUND);
    // DISTINCT folds all the rows into one line when they share an engine and a search. The
    // expected "Google 1" therefore also proves that no row was credited to another engine or to
    // another search.
    QCOMPARE(query_column(QStringLiteral("SELECT DISTINCT engine || ' ' || search_id"
                                         " FROM found_pages")),
             QStringList {QStringLiteral("Google 1")});
    // A null QString compares equal to an empty one, so a found page stored with an empty query
    // text fails here.
    QVERIFY(!query_column(QStringLiteral("SELECT query FROM found_pages")).contains(QString()));

    // No engine has a profile; the directory's holds its own addresses.
    const QStringList profiled = query_column(QStringLiteral("SELECT domain FROM domain_profiles"));
    QCOMPARE(engines_in(profiled.join(u' ')), QStringList());
    // The SELECT has no ORDER BY, so the rows are sorted before comparing. All five sites are
    // profiled, including longue-d.fr and vide-e.fr, which the map check at the end expects
    // unmarked.
    QCOMPARE(
        sorted(profiled),
        (QStringList {"annuaire-a.fr", "forum-b.fr", "longue-d.fr", "petites-c.fr", "vide-e.fr"}));
    QCOMPARE(query_column(QStringLiteral("SELECT source_domain FROM collected_emails"
                                         " ORDER BY email")),
             (QStringList {"annuaire-a.fr", "annuaire-a.fr"}));

    auto *cards = widget<QTableWidget>(window, "domain_cards_table");
    QCOMPARE(engines_in(column(cards, 0).join(u' ')), QStringList());
    // indexOf gives -1 when the directory has no card; the next check stops the test before that
    // value is used as a row number.
    const int directory = static_cast<int>(column(cards, 0).indexOf("annuaire-a.fr"));
    QVERIFY(directory >= 0);
    // Emitting the signal runs the handlers connected to a cell click without needing a visible
    // table or a mouse position.
    Q_EMIT cards->cellClicked(directory, 0);
    const QString card = widget<QTextEdit>(window, "domain_card_detail")->toPlainText();
    QVERIFY2(card.contains(QStringLiteral("- ") + DPO), qPrintable(card));

    // The ranking lists the found pages, those showing the number first and marked.
    auto *ranked = widget<QTableWidget>(window, "dashboard_ranked");
    // Column 4 holds the page's URL. This compares the set of pages, and the loop below checks
    // their order.
    QCOMPARE(sorted(column(ranked, 4)), sorted(exposure_web::FOUND));
    const QStringList priorities = column(ranked, 0);
    for (int row = 0; row < ranked->rowCount(); ++row) {
        // Three pages show the number, so they must fill rows 0 to 2 and carry the mark. Row 2 has
        // to be one of them, and row 3 must be neither one of them nor marked.
        const bool shows
            = QStringList {exposure_web::LISTING, exposure_web::FORUM, exposure_web::AD}.contains(
                ranked->item(row, 4)->text());
        QCOMPARE(priorities[row].startsWith(QStringLiteral("🎯 ")), shows);
        QCOMPARE(shows, row < 3);
    }
    // isHidden() asks about the label's own state, so the check does not depend on the window
    // being on screen.
    QVERIFY(widget<QLabel>(window, "dashboard_nothing_ranked")->isHidden());
    // The dashboard counts each contact once, as the collected tab lists them, though eleven
    // result pages led to the directory.
    const QString collected
        = query_column(QStringLiteral("SELECT (SELECT COUNT(*) FROM collected_emails)"
                                      " + (SELECT COUNT(*) FROM collected_phones)"
                                      " + (SELECT COUNT(*) FROM collected_addresses)"))
              .value(0);
    // The two e-mails checked above, plus one phone or address.
    QCOMPARE(collected, QStringLiteral("3"));
    QVERIFY2(widget<QLabel>(window, "dashboard_reading")
                 ->text()
                 .endsWith(QStringLiteral(" — contacts trouvés : 3.")),
             qPrintable(widget<QLabel>(window, "dashboard_reading")->text()));

    // The assistant's first step is the request to the directory's officer.
    const QStringList plan = widget<QTextEdit>(window, "action_output")->toPlainText().split(u'\n');
    // indexOf on a list looks for an equal element, so the heading has to match the whole line and
    // not just part of it.
    const qsizetype step = plan.indexOf(QStringLiteral(
        "Étape 1 : 🧹 Préparer la demande RGPD — sites où votre identifiant apparaît."));
    // Being above 0 refuses both a missing heading (-1) and a heading on the very first line: the
    // plan must have some text before its first step.
    QVERIFY2(step > 0, qPrintable(plan.join(u'\n')));
    // value() gives an empty string past the end of the list, so a plan that stops at the heading
    // fails the comparison instead of asserting.
    QCOMPARE(plan.value(step + 1),
             QStringLiteral("- annuaire-a.fr — %1 — %2").arg(exposure_web::LISTING, DPO));
    const QString brief = widget<QTextEdit>(window, "core_ai_output")->toPlainText();
    // The line break inside the searched text ties the directory to the heading: it must be the
    // first entry under it, not just somewhere in the brief.
    QVERIFY2(
        brief.contains(QStringLiteral("DOMAINES À TRAITER EN PRIORITÉ :\n- 🎯 annuaire-a.fr — ")),
        qPrintable(brief));

    // No tab tells the person to act on a search engine.
    for (const char *name :
         {"action_output", "core_ai_output", "core_graph_output", "analysis_box"}) {
        const QString text = widget<QTextEdit>(window, name)->toPlainText();
        // Checked first because an empty text holds no engine marker either, and would pass the
        // next line without proving anything.
        QVERIFY2(!text.isEmpty(), name);
        QVERIFY2(engines_in(text).isEmpty(), qPrintable(QLatin1String(name) + ": " + text));
    }
    QCOMPARE(engines_in(column(widget<QTableWidget>(window, "memory_table"), 0).join(u' ')),
             QStringList());
    // The fraud analysis rates the sites found, not the engines asked.
    const QStringList rated = column(widget<QTableWidget>(window, "fraud_table"), 1);
    QCOMPARE(engines_in(rated.join(u' ')), QStringList());
    // Guards the check above in the same way: an empty table would also be free of engines.
    QVERIFY2(rated.contains(QStringLiteral("annuaire-a.fr")), qPrintable(rated.join(u' ')));
    QVERIFY(widget<QTextEdit>(window, "analysis_box")
                ->toPlainText()
                .startsWith(QStringLiteral("🎯 annuaire-a.fr — ")));

    // The map: the term, the sites (those showing it marked), and the contacts under them.
    const PropagationMap &map = widget<PropagationMapView>(window, "core_graph_map")->map();
    // Edges are rewritten as "from -> to" text so that they can be searched like any other list.
    // The ends of an edge are indexes into the map's node list.
    QStringList edges;
    for (const MapEdge &edge : map.edges) {
        const MapNode &from = map.nodes[edge.from];
        const MapNode &to = map.nodes[edge.to];
        // The map has two levels: the term leads to sites, and a site leads to contacts. An edge
        // from site to site, back to the term, or starting at a contact fails here.
        QVERIFY((from.kind == MapNodeKind::Term && to.kind == MapNodeKind::Domain)
                || (from.kind == MapNodeKind::Domain && to.kind != MapNodeKind::Domain
                    && to.kind != MapNodeKind::Term));
        edges.append(from.value + QStringLiteral(" -> ") + to.value);
    }
    QVERIFY(edges.contains(exposure_web::TERM + QStringLiteral(" -> annuaire-a.fr")));
    QVERIFY(edges.contains(QStringLiteral("annuaire-a.fr -> ") + DPO));
    QCOMPARE(engines_in(edges.join(u' ')), QStringList());
    for (const MapNode &node : map.nodes) {
        // The mark is on the label while the value stays the bare domain, which is why the two are
        // read separately. Of the five sites, annuaire-a.fr, forum-b.fr and petites-c.fr must be
        // marked and the other two must not.
        if (node.kind == MapNodeKind::Domain)
            QCOMPARE(node.label.startsWith(QStringLiteral("🎯 ")),
                     node.value != QLatin1String("longue-d.fr")
                         && node.value != QLatin1String("vide-e.fr"));
    }
}

void TestMainWindowFoundSites::a_site_counts_one_scan_per_scan()
{
    HttpFixture server;
    serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;

    scan_to_the_end(window, exposure_web::TERM);
    // The directory gave contacts from two of its pages and is linked from eleven result
    // pages: one scan all the same.
    QCOMPARE(scan_count_of("annuaire-a.fr"), QStringLiteral("1"));
    // A site that does not show the number is counted like the others: being found is enough.
    QCOMPARE(scan_count_of("vide-e.fr"), QStringLiteral("1"));
    // The same window and database scan the same term again, so the counts must go from 1 to 2
    // instead of starting over.
    scan_to_the_end(window, exposure_web::TERM);
    QCOMPARE(scan_count_of("annuaire-a.fr"), QStringLiteral("2"));
    QCOMPARE(scan_count_of("vide-e.fr"), QStringLiteral("2"));
    // The engine led to these sites in both scans and still has no profile row.
    QCOMPARE(scan_count_of("google.com"), QStringLiteral("<aucun profil>"));
}

// Plants rows in which an engine is credited as a site, then checks both halves: the stored data
// is untouched, and the tables leave the engine out. The rows go in once the window exists and
// before the scan, so the tables are filled with them already present.
void TestMainWindowFoundSites::what_an_older_file_credited_to_engines_is_kept_and_not_shown()
{
    HttpFixture server;
    serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    raw_sqlite::execute(DB_PATH,
                        "INSERT INTO domain_profiles (domain, first_seen, last_seen,"
                        " scan_count, emails, confidence) VALUES ('google.com',"
                        " '2025-01-01T10:00:00', '2025-01-01T10:00:00', 46,"
                        " '[\"dpo@annuaire-a.fr\"]', 100)");
    raw_sqlite::execute(DB_PATH,
                        "INSERT INTO entity_memory (entity_type, entity_value, first_seen,"
                        " last_seen, domains, urls) VALUES ('email', 'ancien@site-z.fr',"
                        " '2025-01-01T10:00:00', '2025-01-01T10:00:00',"
                        " '[\"google.com\", \"site-z.fr\"]',"
                        " '[\"https://www.google.com/search?q=x\", \"https://site-z.fr/c\"]')");
    scan_to_the_end(window, exposure_web::TERM);

    // Still 46 after a scan: the row was neither deleted nor raised to 47.
    QCOMPARE(scan_count_of("google.com"), QStringLiteral("46"));
    for (const char *name : {"memory_table", "domain_cards_table"})
        QCOMPARE(column(widget<QTableWidget>(window, name), 0).indexOf("google.com"), -1);
    auto *entities = widget<QTableWidget>(window, "entity_memory_table");
    const int old = static_cast<int>(column(entities, 1).indexOf("ancien@site-z.fr"));
    QVERIFY(old >= 0);
    // The planted entity names two domains and two URLs. The cells keep the half that belongs to
    // the real site, so filtering works on each entry and does not drop the whole entity.
    QCOMPARE(entities->item(old, 5)->text(), QStringLiteral("site-z.fr"));
    QCOMPARE(entities->item(old, 6)->text(), QStringLiteral("https://site-z.fr/c"));
}

void TestMainWindowFoundSites::no_page_read_ranks_nothing()
{
    // No engine answers: nothing was read, nothing is ranked or counted.
    HttpFixture server;
    // The server has no route at all, so each request of the scan goes without a page.
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    scan_to_the_end(window, exposure_web::TERM);

    QCOMPARE(widget<QTableWidget>(window, "dashboard_ranked")->rowCount(), 0);
    auto *nothing = widget<QLabel>(window, "dashboard_nothing_ranked");
    QVERIFY(!nothing->isHidden());
    QCOMPARE(nothing->text(), QStringLiteral("Aucune page lue : rien à classer pour l'instant."));
    QVERIFY(widget<QTextEdit>(window, "dashboard_summary")
                ->toPlainText()
                .contains(QStringLiteral("Indice Ombrelis : 0 %")));
    QCOMPARE(widget<QTextEdit>(window, "analysis_box")->toPlainText(), nothing->text());
    QCOMPARE(query_column(QStringLiteral("SELECT COUNT(*) FROM domain_profiles")),
             QStringList {QStringLiteral("0")});
}

// The search result quotes the number but the page itself refuses to be read, so the first scan
// has the extract as its sole evidence. The second scan can read the page, and the row must then
// change its origin.
void TestMainWindowFoundSites::an_engine_extract_is_evidence_until_the_page_is_read()
{
    const QString page = QStringLiteral("https://refus-g.fr/profil");
    HttpFixture server;
    server.route(QStringLiteral("www.google.com"), QStringLiteral("/search"),
                 CannedResponse::html("<html><body><div><a href=\"https://refus-g.fr/profil\">"
                                      "<h3>Profil de Camille</h3></a><span>Camille M., Lyon — "
                                      "tél. 06 12 34 56 78, joignable le soir.</span></div>"
                                      "</body></html>"));
    // The refusal page does not contain the number, so nothing found in the first scan can come
    // from it.
    server.route(QStringLiteral("refus-g.fr"), QStringLiteral("/profil"),
                 CannedResponse::html("<p>Accès refusé</p>", 403));
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *table = widget<QTableWidget>(window, "evidence_table");

    scan_to_the_end(window, exposure_web::TERM);
    QCOMPARE(column(table, 0), QStringList {page});
    QCOMPARE(column(table, 2), QStringList {QStringLiteral("06 12 34 56 78 (extrait de Google)")});
    QVERIFY(table->item(0, 3)->text().contains(QStringLiteral("joignable le soir")));
    // The origin is stored in its own column as well as being appended to the text shown in the
    // table.
    QCOMPARE(query_column(QStringLiteral("SELECT seen_in FROM exposure_evidence")),
             QStringList {QStringLiteral("extrait de Google")});
    QVERIFY(drained_console(window).contains(QStringLiteral(
        "🎯 Identifiant trouvé sur https://refus-g.fr/profil : « 06 12 34 56 78 (extrait de "
        "Google) »")));

    // Once the page itself is read, its own evidence replaces the extract's.
    server.route(QStringLiteral("refus-g.fr"), QStringLiteral("/profil"),
                 CannedResponse::html("<html><head><title>Profil</title></head><body>"
                                      "<p>Appeler le 06.12.34.56.78</p></body></html>"));
    scan_to_the_end(window, exposure_web::TERM);
    // Still a single row. The spelling with dots comes from the page and the one with spaces from
    // the extract, so the text itself shows which source won.
    QCOMPARE(column(table, 2), QStringList {QStringLiteral("06.12.34.56.78")});
    QCOMPARE(query_column(QStringLiteral("SELECT seen_in FROM exposure_evidence")),
             QStringList {QStringLiteral("page")});
}

// Generates a main() that creates the application object and runs the private slots. The generated
// moc file is included after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainWindowFoundSites)
#include "test_main_window_found_sites.moc"
