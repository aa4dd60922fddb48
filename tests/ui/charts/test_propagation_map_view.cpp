/*
 * Checks the propagation map view from the outside: a map goes in through show_map(), and the
 * tests read back the tagged scene items, the drawn pixels, the exported files and the accessible
 * text. items_of() picks scene items by the tag stored in their data, while picture() draws the
 * scene at one pixel per unit, so that the anchors in view.map() can be turned into pixels to
 * sample. The export tests set the folder first, then call export_image() or click the button and
 * open what was written. The tests share no view, so they do not depend on one another's order.
 */
#include "graph/propagation_map_layout.h"
#include "halcyr_core/graph/map_fixtures.h"
#include "reports/exporter.h"
#include "support/small_map_input.h"
#include "support/temp_workdir.h"
#include "support/wcag_contrast.h"
#include "ui/charts/map_graphics_view.h"
#include "ui/charts/propagation_map_view.h"

#include <QGraphicsItem>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QWheelEvent>
#include <QtTest>

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table of rows for the slot of the same name, which then runs once per row.
class TestPropagationMapView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scene_of_a_small_map();
    void dots_and_edges_take_the_colour_of_their_kind_new_values_a_halo();
    void same_map_same_picture();
    void wheel_zooms_and_fit_shows_everything();
    void export_writes_a_png_and_an_svg();
    void export_button_reports_success_and_failure();
    void shows_page_text_literally_in_tooltips();
    void dark_on_screen_light_in_pictures();
    void looks_are_readable_data();
    void looks_are_readable();
    void screen_readers_read_a_summary();
};

namespace {

// Relies on the view storing a Part number in each item's data under PartKey. Groups and child
// items count too, since QGraphicsScene::items() lists children beside their parents.
QList<QGraphicsItem *> items_of(QGraphicsScene *scene, PropagationMapView::Part part)
{
    QList<QGraphicsItem *> found;
    // Ascending order is the stacking order from bottom to top, so the result has a defined order.
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder)) {
        if (item->data(PropagationMapView::PartKey).toInt() == part)
            found << item;
    }
    return found;
}

// The scene drawn at scale 1, with its top-left corner at pixel (0, 0).
QImage picture(PropagationMapView &view)
{
    const QRectF source = view.scene()->sceneRect();
    // Rounded up, so that a scene 400.3 units wide gets 401 pixels and its last partial column is
    // not cut off.
    QImage image(qCeil(source.width()), qCeil(source.height()), QImage::Format_RGB32);
    // A new QImage holds undefined pixels. White also marks what the scene left unpainted, which
    // the edge check relies on.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Source and target have the same size, so the scale is 1 whatever zoom the on-screen view
    // has. The scene's own origin, which need not be (0, 0), lands on pixel (0, 0).
    view.scene()->render(&painter, QRectF(QPointF(0, 0), source.size()), source);
    return image;
}

// Undoes the shift made by picture(): with a scene rectangle starting at (-20, -10), the scene
// point (5.4, 3) is read at pixel (25, 13). The point must lie inside the rectangle, otherwise
// pixelColor() returns an invalid colour.
QColor pixel_at(const QImage &image, const QRectF &scene_rect, QPointF scene_point)
{
    return image.pixelColor((scene_point - scene_rect.topLeft()).toPoint());
}

// Compares channel by channel, ignoring alpha. With the default of 40, (200, 100, 50) and (230,
// 90, 50) are close, but a single channel 41 apart is enough to fail.
bool close_to(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

void TestPropagationMapView::scene_of_a_small_map()
{
    PropagationMapView view;
    view.show_map(small_map_input());

    const QList<QGraphicsItem *> nodes = items_of(view.scene(), PropagationMapView::NodePart);
    const QList<QGraphicsItem *> edges = items_of(view.scene(), PropagationMapView::EdgePart);
    QCOMPARE(nodes.size(), 8);
    // One edge item per kind of the nodes the edges lead to.
    QMap<int, int> edge_counts;
    for (QGraphicsItem *item : edges) {
        // An edge item stands for several edges, so its CountKey is summed instead of counting
        // items. A missing map entry starts at 0.
        edge_counts[item->data(PropagationMapView::KindKey).toInt()]
            += item->data(PropagationMapView::CountKey).toInt();
    }
    // The term has no entry because no edge leads to it. The counts add up to 3 + 2 + 1 + 1 = 7,
    // the number of links the summary announces.
    const QMap<int, int> expected_edges {{int(MapNodeKind::Domain), 3},
                                         {int(MapNodeKind::Email), 2},
                                         {int(MapNodeKind::Phone), 1},
                                         {int(MapNodeKind::Address), 1}};
    QCOMPARE(edge_counts, expected_edges);
    QVERIFY(!items_of(view.scene(), PropagationMapView::LegendPart).isEmpty());

    QMap<int, int> kinds;
    QStringList new_values;
    for (QGraphicsItem *node : nodes) {
        ++kinds[node->data(PropagationMapView::KindKey).toInt()];
        if (node->data(PropagationMapView::NewKey).toBool())
            new_values << node->data(PropagationMapView::ValueKey).toString();
    }
    // 1 + 3 + 2 + 1 + 1 = 8, the node count checked above.
    const QMap<int, int> expected {{int(MapNodeKind::Term), 1},
                                   {int(MapNodeKind::Domain), 3},
                                   {int(MapNodeKind::Email), 2},
                                   {int(MapNodeKind::Phone), 1},
                                   {int(MapNodeKind::Address), 1}};
    QCOMPARE(kinds, expected);
    // Sorted so that the comparison does not depend on the stacking order of the nodes.
    new_values.sort();
    QCOMPARE(new_values, QStringList({"06 12 34 56 78", "camille@forum.example"}));

    // Every item lies inside the scene rectangle that the fit and the export use.
    QVERIFY(view.scene()->sceneRect().contains(view.scene()->itemsBoundingRect()));
}

void TestPropagationMapView::dots_and_edges_take_the_colour_of_their_kind_new_values_a_halo()
{
    QSet<QRgb> colours;
    for (const MapNodeKind kind : {MapNodeKind::Term, MapNodeKind::Domain, MapNodeKind::Email,
                                   MapNodeKind::Phone, MapNodeKind::Address})
        colours.insert(PropagationMapView::colour_of(kind).rgb());
    colours.insert(PropagationMapView::new_value_colour().rgb());
    // Five kinds and the new-value colour: two that coincided would leave fewer than six entries
    // in the set. The pixel checks below need them distinct to tell anything.
    QCOMPARE(colours.size(), 6);

    PropagationMapView view;
    view.show_map(small_map_input());
    const QImage image = picture(view);
    const QRectF rect = view.scene()->sceneRect();
    for (const MapNode &node : view.map().nodes) {
        // The anchor is the centre of the dot, so this pixel should carry the plain colour of the
        // kind; hence the tight tolerance of 10.
        QVERIFY2(close_to(pixel_at(image, rect, node.anchor),
                          PropagationMapView::colour_of(node.kind), 10),
                 qPrintable(node.value));
        // On the halo ring, 9 units from the centre on the side away from the label.
        const qreal away = node.label_rect.center().x() > node.anchor.x() ? -9 : 9;
        // With the anchor at x = 50 and the label centred at x = 90, the sample is taken at x =
        // 41. On the label's side the text or its background could hide the ring.
        const bool ringed = close_to(pixel_at(image, rect, node.anchor + QPointF(away, 0)),
                                     PropagationMapView::new_value_colour());
        // Checked both ways: a new value must have the ring, and a known value must not.
        QVERIFY2(ringed == node.is_new, qPrintable(node.value));
    }
    // An edge, at the middle of its curve, has the colour of the node it leads to, lightened.
    for (const MapEdge &edge : view.map().edges) {
        const MapNode &to = view.map().nodes[edge.to];
        // Holds as long as the curve passes through the midpoint between its two anchors. A curve
        // of another shape would need another point to sample.
        const QPointF middle = (view.map().nodes[edge.from].anchor + to.anchor) / 2;
        const QColor full = PropagationMapView::colour_of(to.kind);
        const QColor pixel = pixel_at(image, rect, middle);
        // Hue is an angle, so the gap has to be taken the short way round: 355 and 5 differ by 350
        // here, and the check below turns that into 360 - 350 = 10.
        const int hue_gap = std::abs(pixel.hue() - full.hue());
        // Lightening moves the channels far from the full colour, hence the wide tolerance of 150.
        // It is the hue, kept within 20 degrees, that tells the kinds apart.
        QVERIFY2(pixel != Qt::white && close_to(pixel, full, 150)
                     && std::min(hue_gap, 360 - hue_gap) < 20,
                 qPrintable(to.value + pixel.name()));
    }
}

// Covers two sources of difference: two views given the same map, and one view given it twice. The
// second show_map() on the same view also shows that nothing of the previous scene remains.
void TestPropagationMapView::same_map_same_picture()
{
    const MapInput input = synthetic_map_input(30);
    PropagationMapView first;
    PropagationMapView second;
    first.show_map(input);
    second.show_map(input);
    const QImage picture_one = picture(first);
    // QImage compares pixel by pixel, so a layout or drawing order that varied between runs would
    // show here.
    QCOMPARE(picture(second), picture_one);
    first.show_map(input);
    QCOMPARE(picture(first), picture_one);
}

void TestPropagationMapView::wheel_zooms_and_fit_shows_everything()
{
    PropagationMapView view;
    view.resize(900, 600);
    // Shown before the map is set, so that the viewport has its real size when the map is fitted
    // into it.
    view.show();
    view.show_map(synthetic_map_input(50));
    MapGraphicsView *graphics = view.view();
    QCOMPARE(graphics->dragMode(), QGraphicsView::ScrollHandDrag);

    // m11 is the horizontal scale of the view, used here as the zoom level.
    const qreal fitted = graphics->transform().m11();
    const QRectF visible = graphics->mapToScene(graphics->viewport()->rect()).boundingRect();
    // One unit of slack on each side, because the viewport is measured in whole pixels and the
    // scene is not.
    QVERIFY(visible.adjusted(-1, -1, 1, 1).contains(view.scene()->sceneRect()));

    const QPointF centre = graphics->viewport()->rect().center();
    // An angle delta of 240 is two notches of an ordinary wheel, at 120 each.
    QWheelEvent wheel(centre, graphics->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, the widget that receives wheel events in a scroll area; the view
    // handles them from there.
    QCoreApplication::sendEvent(graphics->viewport(), &wheel);
    // A lower bound, not the exact step: from a fitted scale of 0.5, the two notches must take it
    // above 0.65.
    QVERIFY(graphics->transform().m11() > fitted * 1.3);

    view.fit_button()->click();
    QCOMPARE(graphics->transform().m11(), fitted);
}

void TestPropagationMapView::export_writes_a_png_and_an_svg()
{
    TempWorkdir workdir;
    PropagationMapView view;
    // The test creates neither level of this folder, so the export has to.
    view.set_export_dir(workdir.file(QStringLiteral("exports/cartes")));
    view.show_map(small_map_input());

    // A fixed time makes the file names predictable: 14 March 2025 at 09:30:05 becomes
    // 20250314_093005.
    const QStringList paths = view.export_image(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5)));
    QCOMPARE(
        paths,
        QStringList({workdir.file(QStringLiteral("exports/cartes/carte_20250314_093005.png")),
                     workdir.file(QStringLiteral("exports/cartes/carte_20250314_093005.svg"))}));

    const QImage png(paths[0]);
    QVERIFY(!png.isNull());
    const QSizeF scene_size = view.scene()->sceneRect().size();
    // The PNG is drawn at twice the scene size, with one pixel allowed for rounding: 400.3 units
    // give 800.6, so 800 or 801 pixels both pass.
    QVERIFY(std::abs(png.width() - scene_size.width() * 2) <= 1);
    QVERIFY(std::abs(png.height() - scene_size.height() * 2) <= 1);

    QSvgRenderer svg(paths[1]);
    QVERIFY(svg.isValid());
    QFile svg_file(paths[1]);
    QVERIFY(svg_file.open(QIODevice::ReadOnly));
    const QByteArray svg_text = svg_file.readAll();
    // Searching the raw bytes shows that labels are stored as text, not as outlines, and that a
    // value is not split over several elements.
    QVERIFY(svg_text.contains("Camille Martin"));
    QVERIFY(svg_text.contains("12 rue des Lilas 75011 Paris"));
}

void TestPropagationMapView::export_button_reports_success_and_failure()
{
    TempWorkdir workdir;
    PropagationMapView view;
    view.show_map(small_map_input());
    QSignalSpy exported(&view, &PropagationMapView::image_exported);
    QSignalSpy failed(&view, &PropagationMapView::export_failed);

    view.set_export_dir(workdir.file(QStringLiteral("out")));
    view.export_button()->click();
    QCOMPARE(exported.size(), 1);
    const QStringList paths = exported[0][0].toStringList();
    QCOMPARE(paths.size(), 2);
    // The button uses the current time, so only the fixed start of the name can be checked.
    QVERIFY(QFileInfo(paths[0]).fileName().startsWith(QStringLiteral("carte_")));
    QVERIFY(QFile::exists(paths[0]) && QFile::exists(paths[1]));

    // A file where the folder should be.
    QFile blocker(workdir.file(QStringLiteral("blocked")));
    // Opening for writing creates the empty file; a folder cannot then be made under the same
    // name.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    view.set_export_dir(blocker.fileName());
    // Called directly, export_image() throws; clicked, the button turns the same error into
    // export_failed. The count of 1 below shows that the direct call emits no signal.
    QVERIFY_THROWS_EXCEPTION(ExportError, view.export_image());
    view.export_button()->click();
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed[0][0].toString().startsWith(QStringLiteral("Impossible de créer le dossier")));
    // Still the one success from before: a failed export does not announce an image.
    QCOMPARE(exported.size(), 1);
}

// Values taken from pages, markup included, read in their tooltips as they are written:
// no heading, no image loaded from a share.
void TestPropagationMapView::shows_page_text_literally_in_tooltips()
{
    const QString address
        = QStringLiteral("12 rue <img src=//hote/partage/x.png><h1>Cliquez ici</h1> 75001 Paris");
    const QString email = QStringLiteral("<b>gras</b>@site.example");
    // Already looks escaped, so it shows whether the ampersand itself is escaped: a tooltip that
    // passed it through would display a&b.example.
    const QString domain = QStringLiteral("a&amp;b.example");
    MapInput input = small_map_input();
    input.domains.append({domain, {email}, {}, {address}});
    PropagationMapView view;
    view.show_map(input);

    QStringList literal;
    for (QGraphicsItem *node : items_of(view.scene(), PropagationMapView::NodePart)) {
        const QString tooltip = node->toolTip();
        QVERIFY2(!tooltip.contains(QLatin1String("<img"))
                     && !tooltip.contains(QLatin1String("<h1")),
                 qPrintable(tooltip));
        // Qt guesses the format of a tooltip from its text. If it took this one for plain text,
        // the user would see the escapes, such as &lt;, instead of the characters.
        QVERIFY(Qt::mightBeRichText(tooltip));
        QTextDocument shown;
        shown.setHtml(tooltip);
        // Decoding the tooltip as HTML must give back the exact value, which also catches the <b>
        // that the check above does not look for.
        QCOMPARE(shown.toPlainText(), node->data(PropagationMapView::ValueKey).toString());
        literal.append(shown.toPlainText());
    }
    // Without these three checks the loop would also pass if the added nodes were missing from the
    // scene.
    QVERIFY(literal.contains(address));
    QVERIFY(literal.contains(email));
    QVERIFY(literal.contains(domain));
}

void TestPropagationMapView::dark_on_screen_light_in_pictures()
{
    TempWorkdir workdir;
    PropagationMapView view;
    view.set_export_dir(workdir.path());
    view.show_map(small_map_input());
    const QRectF rect = view.scene()->sceneRect();
    // Two pixels in from the bottom-right corner, clear of a last row or column that is only
    // partly covered after rounding up.
    const auto corner = [&](const QImage &image) {
        return image.pixelColor(image.width() - 2, image.height() - 2);
    };
    QCOMPARE(corner(picture(view)), PropagationMapView::SCREEN_LOOK.background);

    const QStringList paths = view.export_image();
    const QImage png(paths[0]);
    QCOMPARE(corner(png), PropagationMapView::PICTURE_LOOK.background);
    // The labels of the picture are written in its dark text.
    int dark_text = 0;
    // Counts pixels instead of looking at one place, since the position of the glyphs depends on
    // the font. Few of them reach the full text colour because their edges are smoothed.
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x)
            dark_text += close_to(png.pixelColor(x, y), PropagationMapView::PICTURE_LOOK.text, 20);
    }
    QVERIFY(dark_text > 100);
    // And the screen is dark again after the export.
    QCOMPARE(corner(picture(view)), PropagationMapView::SCREEN_LOOK.background);
    // The export must leave the geometry alone as well as the colours, or the fit on screen would
    // shift.
    QCOMPARE(view.scene()->sceneRect(), rect);
}

void TestPropagationMapView::looks_are_readable_data()
{
    QTest::addColumn<bool>("screen");
    QTest::newRow("screen") << true;
    QTest::newRow("picture") << false;
}

void TestPropagationMapView::looks_are_readable()
{
    QFETCH(bool, screen);
    const PropagationMapView::Look &look
        = screen ? PropagationMapView::SCREEN_LOOK : PropagationMapView::PICTURE_LOOK;
    QVERIFY(wcag::contrast(look.text, look.background) >= wcag::TEXT_MINIMUM);
    // The labels of new values have a background of their own, so the text has to be readable on
    // both.
    QVERIFY(wcag::contrast(look.text, look.new_label_background) >= wcag::TEXT_MINIMUM);
    for (const MapNodeKind kind : {MapNodeKind::Term, MapNodeKind::Domain, MapNodeKind::Email,
                                   MapNodeKind::Phone, MapNodeKind::Address}) {
        // colour_of() takes no look, so the same dot colour has to stand out on the dark screen
        // and on the light picture. Dots are shapes and are held to the graphics threshold, not
        // the text one.
        const QColor dot = PropagationMapView::colour_of(kind);
        QVERIFY2(wcag::contrast(dot, look.background) >= wcag::GRAPHICS_MINIMUM,
                 qPrintable(dot.name()));
    }
}

void TestPropagationMapView::screen_readers_read_a_summary()
{
    PropagationMapView view;
    QVERIFY(!view.view()->accessibleName().isEmpty());
    // The description is filled in from the start, before a map is shown, so a screen reader is
    // never left with an empty one.
    QCOMPARE(view.view()->accessibleDescription(), view.summary());
    QVERIFY(view.summary().startsWith(QStringLiteral("Aucune carte")));
    view.show_map(small_map_input());
    // Same figures as in scene_of_a_small_map(): show_map() has to refresh the description along
    // with the scene.
    QCOMPARE(view.view()->accessibleDescription(),
             QStringLiteral("8 nœuds et 7 liens, dont 2 nouveaux."));
}

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPropagationMapView)
#include "test_propagation_map_view.moc"
