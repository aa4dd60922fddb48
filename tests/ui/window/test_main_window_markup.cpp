/*
 * Checks that text taken from a page is displayed character for character by the main window. One
 * string holding an image tag and a heading tag goes in as a search result and as a found address,
 * the tabs are refreshed, and the window's tables, text boxes and labels are then searched for it.
 * A second test sends the same string through a map's failure signal and examines the message box
 * that follows. Each test builds its own window, so neither leans on what the other left behind.
 */
#include "support/dialog_closer.h"
#include "support/window_fixture.h"
#include "ui/charts/propagation_map_view.h"
#include "ui/tabs/collect_tab.h"
#include "ui/tabs/dashboard_tab.h"
#include "ui/tabs/domain_cards_tab.h"
#include "ui/tabs/entity_memory_tab.h"
#include "ui/tabs/memory_tab.h"
#include "ui/tabs/search_tab.h"
#include "ui/window/main_window.h"

#include <QLabel>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

namespace {

// What a hostile page may carry: rendered as rich text it would load an image and show a
// heading.
const QString MARKUP = QStringLiteral("12 rue <img src=x><h1>Cliquez ici</h1> 75001 Paris");

} // namespace

// Page text reaches the window's tables, boxes, labels and message boxes as it was written,
// and nothing in them renders it as markup.
class TestMainWindowMarkup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void page_text_is_shown_literally_in_the_views();
    void message_boxes_show_page_text_as_plain_text();
};

void TestMainWindowMarkup::page_text_is_shown_literally_in_the_views()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    SearchResult result;
    result.title = QStringLiteral("Annonce ") + MARKUP;
    result.url = QStringLiteral("https://site.example/annonce");
    result.snippet = MARKUP;
    result.flags = MARKUP;
    window.search_tab().show_results(QStringLiteral("Jean Dupont"), {result});
    scan_events(window).address_found(MARKUP, result.url, QStringLiteral("site.example"));
    // The refreshes come after this check on purpose: a table refilled while writes were still
    // pending could miss the address.
    QVERIFY(writes_stored(window));
    window.collect_tab().refresh();
    window.dashboard_tab().refresh();
    window.memory_tab().refresh();
    window.domain_cards_tab().refresh();
    window.entity_memory_tab().refresh();

    auto *search_table = widget<QTableWidget>(window, "table");
    QCOMPARE(search_table->item(0, 2)->text(), result.title);
    QCOMPARE(search_table->item(0, 5)->text(), MARKUP);
    QVERIFY(widget<QTextEdit>(window, "addr_box")->toPlainText().contains(MARKUP));
    // An exact match on the whole cell, found once: the address was neither altered, dropped nor
    // listed twice.
    const QList<QTableWidgetItem *> entities
        = widget<QTableWidget>(window, "entity_memory_table")->findItems(MARKUP, Qt::MatchExactly);
    QCOMPARE(entities.size(), 1);

    int shown = 0;
    for (const QTableWidget *table : window.findChildren<QTableWidget *>()) {
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem *item = table->item(row, column);
                if (!item || !item->text().contains(QStringLiteral("<h1>")))
                    continue;
                ++shown;
                QVERIFY2(item->text().contains(MARKUP), qPrintable(table->objectName()));
                // Qt renders a tooltip that looks like rich text, so the raw tag may not appear
                // there; an absent or escaped one passes.
                QVERIFY2(!item->toolTip().contains(QStringLiteral("<h1>")),
                         qPrintable(table->objectName()));
            }
        }
    }
    // Keeps the loop from passing on empty tables. The title, the flags and the entity checked
    // above make three, so at least one more cell must carry the text.
    QVERIFY(shown >= 4);
    for (const QTextEdit *box : window.findChildren<QTextEdit *>()) {
        // Shown as text, the markup is escaped in the document's own HTML.
        QVERIFY2(!box->document()->toHtml().contains(QStringLiteral("<img")),
                 qPrintable(box->objectName()));
    }
    // A label's default format guesses from the text and would render these tags, so a label that
    // carries them must have been set to plain text.
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral("<h1>")))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void TestMainWindowMarkup::message_boxes_show_page_text_as_plain_text()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    // In place before the signal goes out, because the checks expect the box to be recorded by the
    // time the emit returns.
    DialogCloser boxes;

    Q_EMIT widget<PropagationMapView>(window, "core_graph_map")->export_failed(MARKUP);

    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.first().text, MARKUP);
    // The text alone proves little: a box that renders markup still returns its source string
    // unchanged.
    QCOMPARE(boxes.boxes.first().format, Qt::PlainText);
}

QTEST_MAIN(TestMainWindowMarkup)
#include "test_main_window_markup.moc"
