// The drawn propagation map of the CORE Graph tab: what "🕸 Générer la carte" draws from
// the collected values, the marks of the values new in a scan of a loopback web, and the
// image export with its boxes and the button that opens the export folder.

#include "graph/propagation_map.h"
#include "support/desktop_opener.h"
#include "support/dialog_closer.h"
#include "support/http_fixture.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/charts/propagation_map_view.h"
#include "ui/tabs/console_tab.h"
#include "ui/tabs/search_tab.h"
#include "ui/widgets/scan_console.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QtTest>

namespace {

// Both the searched term and the root of the drawn map: the edges that lead to a domain start from
// this value.
const QString TERM = QStringLiteral("Jean Dupont");
// The tests reach the buttons by these labels, so a changed caption, emoji included, has to be
// changed here too.
const QString GENERATE = QStringLiteral("🕸 Générer la carte");
const QString EXPORT = QStringLiteral("🖼 Exporter l'image");

// The URL doubles as the title; the other fields keep their defaults.
SearchResult result_at(const QString &url)
{
    SearchResult result;
    result.title = url;
    result.url = url;
    return result;
}

// Each drawn edge as "{from value} -> {to value}", in the map's order.
QStringList edges_of(const PropagationMap &map)
{
    QStringList edges;
    // An edge holds indices into map.nodes, not values, so both ends are looked up there. A value
    // found on two domains gives two strings, one for each domain.
    for (const MapEdge &edge : map.edges)
        edges << map.nodes[edge.from].value + QStringLiteral(" -> ") + map.nodes[edge.to].value;
    return edges;
}

// Values flagged is_new, in node order. An empty list means that nothing in the map is marked.
QStringList new_values_of(const PropagationMap &map)
{
    QStringList values;
    for (const MapNode &node : map.nodes) {
        if (node.is_new)
            values << node.value;
    }
    return values;
}

// A drawn map of two values on one observed domain.
void draw_small_map(MainWindow &window)
{
    // The contact and the result shown below share the domain annuaire.example, which is what ties
    // the email to the map.
    scan_events(window).email_found(QStringLiteral("dpo@annuaire.example"),
                                    QStringLiteral("https://annuaire.example/a"),
                                    QStringLiteral("annuaire.example"));
    // Checked before the button is clicked, because the map is drawn from the collected values.
    QVERIFY(writes_stored(window));
    window.search_tab().show_results(TERM,
                                     {result_at(QStringLiteral("https://annuaire.example/a"))});
    button(window, GENERATE)->click();
}

} // namespace

// QtTest runs each private slot as a test. Each one builds its own window, so none relies on what
// another has drawn or exported.
class TestMainWindowReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generate_draws_the_values_under_their_domains();
    void scan_marks_the_values_it_saw_first();
    void export_writes_the_pictures_and_shows_their_paths();
    void export_failure_is_reported();
};

// Feeds contacts straight into the window's scan events, without a scan, then compares the
// complete edge list so that a missing, extra or misplaced edge fails.
void TestMainWindowReports::generate_draws_the_values_under_their_domains()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *map_view = widget<PropagationMapView>(window, "core_graph_map");
    auto *text = widget<QTextEdit>(window, "core_graph_output");
    const QString annuaire = QStringLiteral("annuaire.example");
    const QString forum = QStringLiteral("forum.example");
    scan_events(window).email_found(QStringLiteral("dpo@annuaire.example"),
                                    QStringLiteral("https://annuaire.example/a"), annuaire);
    // The same email on a second domain: it must hang under both, not only under the first one
    // that showed it.
    scan_events(window).email_found(QStringLiteral("dpo@annuaire.example"),
                                    QStringLiteral("https://forum.example/t"), forum);
    scan_events(window).phone_found(QStringLiteral("01 42 68 53 00"),
                                    QStringLiteral("https://forum.example/t"), forum);
    scan_events(window).address_found(QStringLiteral("12 rue des Lilas, 75011 Paris"),
                                      QStringLiteral("https://annuaire.example/a"), annuaire);
    // Seen on a domain of no result: counted only.
    scan_events(window).phone_found(QStringLiteral("04 78 00 00 00"),
                                    QStringLiteral("https://ailleurs.example/"),
                                    QStringLiteral("ailleurs.example"));
    QVERIFY(writes_stored(window));
    window.search_tab().show_results(TERM,
                                     {result_at(QStringLiteral("https://annuaire.example/a")),
                                      result_at(QStringLiteral("https://www.forum.example/t")),
                                      result_at(QStringLiteral("https://annuaire.example/b"))});
    // Showing results draws nothing by itself; the map stays empty until the button is clicked.
    QVERIFY(map_view->map().nodes.isEmpty());

    button(window, GENERATE)->click();

    const PropagationMap &map = map_view->map();
    // Domains come in the order of the results, each followed by its own values before the next
    // domain starts. Under annuaire.example the email precedes the address, although the forum
    // contacts were reported between them.
    QCOMPARE(edges_of(map),
             (QStringList {
                 TERM + QStringLiteral(" -> annuaire.example"),
                 QStringLiteral("annuaire.example -> dpo@annuaire.example"),
                 QStringLiteral("annuaire.example -> 12 rue des Lilas, 75011 Paris"),
                 TERM + QStringLiteral(" -> forum.example"),
                 QStringLiteral("forum.example -> dpo@annuaire.example"),
                 QStringLiteral("forum.example -> 01 42 68 53 00"),
             }));
    // Five contacts were reported, and only 04 78 00 00 00 belongs to a domain without a result,
    // hence 1.
    QCOMPARE(map.unattached_values, 1);
    // No scan has run here, so no value may carry the mark.
    QCOMPARE(new_values_of(map), QStringList());
    QVERIFY(text->toPlainText().startsWith(
        QStringLiteral("CARTE DE PROPAGATION DES DONNÉES PUBLIQUES\n\nRecherche centrale : ")
        + TERM));
}

// Scans the same term twice, with one address added to the site in between, and expects the mark
// on that address alone.
void TestMainWindowReports::scan_marks_the_values_it_saw_first()
{
    // The server comes first because the window's HTTP client needs its port.
    HttpFixture server;
    one_site_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    auto *map_view = widget<PropagationMapView>(window, "core_graph_map");

    // Contacts found through a result page belong to the site where they were read. A first
    // scan of the term marks nothing new: there is no earlier scan to compare with.
    scan_to_the_end(window, TERM);
    QCOMPARE(new_values_of(map_view->map()), QStringList());
    QVERIFY(edges_of(map_view->map()).contains(QStringLiteral("site-a.example -> 01 42 68 53 00")));

    // A copy of the page with an address split over two paragraphs. The scan has to join them with
    // a comma: "3 avenue Foch" and "75016 Paris" become "3 avenue Foch, 75016 Paris".
    QByteArray with_address = one_site_web::CONTACT_PAGE;
    with_address.replace("</body>", "<p>3 avenue Foch</p><p>75016 Paris</p></body>");
    one_site_web::serve(server, with_address);
    scan_to_the_end(window, TERM);
    const QString added = QStringLiteral("3 avenue Foch, 75016 Paris");
    // The phone and the other contacts of the first scan are read again but are already known, so
    // they stay unmarked.
    QCOMPARE(new_values_of(map_view->map()), QStringList {added});
    QVERIFY(edges_of(map_view->map()).contains(QStringLiteral("site-a.example -> ") + added));

    // The marks stay those of the last scan when the map is drawn again.
    button(window, GENERATE)->click();
    QCOMPARE(new_values_of(map_view->map()), QStringList {added});
}

// Follows one export from the click to the box, the two files on disk and the folder opened from
// the box.
void TestMainWindowReports::export_writes_the_pictures_and_shows_their_paths()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    draw_small_map(window);
    // Records the file URLs the window asks the desktop to open. Like the dialog closer below, it
    // has to be in place before the click that sets everything off.
    DesktopOpener file_manager({QStringLiteral("file")});
    DialogCloser boxes(QStringLiteral("📂 Ouvrir le dossier"));

    button(window, EXPORT)->click();

    QTRY_COMPARE(boxes.seen().size(), 1);
    // A seen box is recorded as "title|text"; here the text holds one path per line, the PNG first
    // and the SVG second.
    const QStringList box = boxes.seen().first().split(QLatin1Char('|'));
    QCOMPARE(box.first(), QStringLiteral("Export"));
    const QStringList paths = box.last().split(QLatin1Char('\n'));
    QCOMPARE(paths.size(), 2);
    // The box shows paths with the platform's separators, so the expected start is converted the
    // same way. The rest of the file name is left open, apart from its extension.
    const QString stem = QDir::toNativeSeparators(
        QDir::current().absoluteFilePath(QStringLiteral("data/exports/carte_")));
    QVERIFY2(paths[0].startsWith(stem) && paths[0].endsWith(QStringLiteral(".png")),
             qPrintable(paths[0]));
    // Dropping the four characters of ".png" leaves the shared stem: both pictures differ only by
    // extension.
    QCOMPARE(paths[1], paths[0].chopped(4) + QStringLiteral(".svg"));
    // QImage is null when the file is absent or cannot be decoded, so this proves a readable
    // picture and not just a file name.
    QVERIFY(!QImage(QDir::fromNativeSeparators(paths[0])).isNull());
    QFile svg(QDir::fromNativeSeparators(paths[1]));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
    // The folder is opened, not one of the pictures, and only once.
    QCOMPARE(file_manager.opened,
             QList<QUrl> {QUrl::fromLocalFile(
                 QDir::current().absoluteFilePath(QStringLiteral("data/exports")))});
}

// Makes the export fail and expects the same reason in the status bar, the console and a box.
void TestMainWindowReports::export_failure_is_reported()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    draw_small_map(window);
    // The export folder cannot be created where a file stands.
    QVERIFY(QDir(QStringLiteral("data/exports")).removeRecursively());
    // Opening for writing creates the file, and closing leaves it on disk under the name the
    // export needs for its folder.
    QFile blocker(QStringLiteral("data/exports"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DialogCloser boxes;

    button(window, EXPORT)->click();

    // The failure names the folder by its relative path, unlike the absolute paths listed after a
    // successful export.
    const QString reason = QStringLiteral("Impossible de créer le dossier d'export : %1")
                               .arg(QDir::toNativeSeparators(QStringLiteral("data/exports")));
    const QString message = QStringLiteral("⚠ Export de la carte impossible : ") + reason;
    QCOMPARE(window.statusBar()->currentMessage(), message);
    auto *console = widget<ScanConsole>(window, "console");
    // Console lines wait in a pending queue, and one flush may not empty it, so it is flushed
    // until nothing is left.
    while (!console->pending().isEmpty())
        window.console_tab().flush();
    QVERIFY(console->toPlainText().contains(QStringLiteral("▶ ") + message));
    // The box has its own title and gives the bare reason, without the prefix used in the status
    // bar.
    QCOMPARE(boxes.seen(), QStringList {QStringLiteral("Export impossible|") + reason});
}

// Supplies main() with a QApplication. The .moc include that follows is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMainWindowReports)
#include "test_main_window_reports.moc"
