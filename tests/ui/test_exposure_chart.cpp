#include "ui/exposure_chart.h"
#include "ui/propagation_map_view.h"

#include <QMouseEvent>
#include <QtTest>

class TestExposureChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void no_snapshot_shows_the_message();
    void one_snapshot_shows_points();
    void many_snapshots_in_the_given_order();
    void hover_shows_the_values_of_the_nearest_scan();
    void contacts_have_the_colours_of_the_map();
};

namespace {

using Series = ExposureChart::Series;

ScanSnapshot snapshot(const QString &created_at, qint64 emails, qint64 phones, qint64 addresses,
                      qint64 high_priority)
{
    return {created_at, QStringLiteral("Camille"), 10, emails, phones, addresses, high_priority,
            QString()};
}

QImage grab(ExposureChart &chart)
{
    return chart.grab().toImage();
}

bool close_to(const QColor &a, const QColor &b, int tolerance = 30)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

void move_mouse(QWidget &widget, QPointF position)
{
    QMouseEvent event(QEvent::MouseMove, position, widget.mapToGlobal(position), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

void TestExposureChart::no_snapshot_shows_the_message()
{
    ExposureChart chart;
    chart.resize(640, 260);
    QCOMPARE(chart.placeholder_text(),
             QStringLiteral("Aucun scan enregistré pour cette recherche."));
    QCOMPARE(chart.snapshot_at(QPointF(320, 130)), -1);

    // The message is drawn in the text colour near the middle, nothing else is drawn.
    const QImage image = grab(chart);
    const QColor background = image.pixelColor(2, 2);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                ++drawn;
                QVERIFY(std::abs(y - 130) < 30);
            }
        }
    }
    QVERIFY(drawn > 100);

    chart.set_snapshots({snapshot(QStringLiteral("2025-03-14T09:30:05"), 1, 1, 1, 1)});
    QVERIFY(chart.placeholder_text().isEmpty());
    chart.set_snapshots({});
    QVERIFY(!chart.placeholder_text().isEmpty());
}

void TestExposureChart::one_snapshot_shows_points()
{
    ExposureChart chart;
    chart.resize(640, 260);
    chart.set_snapshots({snapshot(QStringLiteral("2025-03-14T09:30:05"), 8, 4, 2, 6)});
    const QImage image = grab(chart);
    QList<qreal> heights;
    for (const Series series : ExposureChart::ALL_SERIES) {
        const QPointF point = chart.point_position(series, 0);
        QCOMPARE(point.x(), chart.point_position(Series::Emails, 0).x());
        QVERIFY2(close_to(image.pixelColor(point.toPoint()), ExposureChart::colour_of(series)),
                 qPrintable(ExposureChart::name_of(series)));
        heights << point.y();
    }
    // Larger values higher up: e-mails 8, high priority 6, phones 4, addresses 2.
    QVERIFY(heights[0] < heights[3] && heights[3] < heights[1] && heights[1] < heights[2]);
}

void TestExposureChart::many_snapshots_in_the_given_order()
{
    ExposureChart chart;
    chart.resize(800, 300);
    QList<ScanSnapshot> snapshots;
    for (int i = 0; i < 12; ++i)
        snapshots << snapshot(QStringLiteral("2025-03-%1T10:00:00").arg(i + 1, 2, 10, QChar(u'0')),
                              i, 20, 0, 12 - i);
    chart.set_snapshots(snapshots);
    QCOMPARE(chart.snapshots().size(), 12);

    for (qsizetype i = 1; i < 12; ++i) {
        QVERIFY(chart.point_position(Series::Emails, i).x()
                > chart.point_position(Series::Emails, i - 1).x());
        QVERIFY(chart.point_position(Series::Emails, i).y()
                < chart.point_position(Series::Emails, i - 1).y());
        QVERIFY(chart.point_position(Series::HighPriority, i).y()
                > chart.point_position(Series::HighPriority, i - 1).y());
    }
    // The phones stay at 20: their line is flat and drawn between the points.
    const QImage image = grab(chart);
    const QPointF middle
        = (chart.point_position(Series::Phones, 4) + chart.point_position(Series::Phones, 5)) / 2;
    QVERIFY(close_to(image.pixelColor(middle.toPoint()), ExposureChart::colour_of(Series::Phones)));
}

void TestExposureChart::hover_shows_the_values_of_the_nearest_scan()
{
    ExposureChart chart;
    chart.resize(640, 260);
    chart.set_snapshots({snapshot(QStringLiteral("2025-03-14T09:30:05"), 1, 2, 3, 4),
                         snapshot(QStringLiteral("2025-03-15T18:45:00"), 5, 6, 7, 8),
                         snapshot(QStringLiteral("2025-03-16T08:00:00"), 0, 0, 0, 0)});
    QCOMPARE(chart.point_text(1),
             QStringLiteral("15/03/2025 18:45:00 — Emails : 5 | "
                            "Téléphones : 6 | Adresses : 7 | Importants : 8"));

    const QPointF near_second = chart.point_position(Series::Phones, 1) + QPointF(10, 30);
    QCOMPARE(chart.snapshot_at(near_second), 1);
    move_mouse(chart, near_second);
    QCOMPARE(chart.toolTip(), chart.point_text(1));

    move_mouse(chart, QPointF(5, 5));
    QCOMPARE(chart.toolTip(), QString());
}

void TestExposureChart::contacts_have_the_colours_of_the_map()
{
    using Series = ExposureChart::Series;
    QCOMPARE(ExposureChart::colour_of(Series::Emails),
             PropagationMapView::colour_of(MapNodeKind::Email));
    QCOMPARE(ExposureChart::colour_of(Series::Phones),
             PropagationMapView::colour_of(MapNodeKind::Phone));
    QCOMPARE(ExposureChart::colour_of(Series::Addresses),
             PropagationMapView::colour_of(MapNodeKind::Address));
}

QTEST_MAIN(TestExposureChart)
#include "test_exposure_chart.moc"
