#include "ui/charts/exposure_chart.h"
#include "ui/charts/propagation_map_view.h"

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
    void dates_are_written_whole_data();
    void dates_are_written_whole();
    void series_of_equal_values_stand_apart();
    void screen_readers_read_a_summary();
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

void TestExposureChart::dates_are_written_whole_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::newRow("one scan") << 1 << 640;
    QTest::newRow("two scans") << 2 << 640;
    QTest::newRow("twelve scans, narrow") << 12 << 400;
    QTest::newRow("twelve scans, wide") << 12 << 1800;
}

void TestExposureChart::dates_are_written_whole()
{
    QFETCH(int, count);
    QFETCH(int, width);
    ExposureChart chart;
    chart.resize(width, 260);
    QList<ScanSnapshot> snapshots;
    for (int i = 0; i < count; ++i)
        snapshots << snapshot(QStringLiteral("2026-12-%1T10:00:00").arg(i + 10), 1, 2, 3, 4);
    chart.set_snapshots(snapshots);
    const QFontMetricsF metrics(chart.font());
    for (qsizetype i = 0; i < count; ++i) {
        const QRectF area = chart.date_label_area(i);
        QVERIFY2(QRectF(chart.rect()).contains(area), qPrintable(QString::number(i)));
        QVERIFY(area.width() >= metrics.horizontalAdvance(QStringLiteral("21/12/2026")));
        QVERIFY(area.height() >= 2 * metrics.height());
    }
}

void TestExposureChart::series_of_equal_values_stand_apart()
{
    ExposureChart chart;
    chart.resize(640, 260);
    chart.set_snapshots({snapshot(QStringLiteral("2025-03-14T09:30:05"), 3, 3, 3, 3),
                         snapshot(QStringLiteral("2025-03-15T09:30:05"), 3, 3, 3, 3)});
    const QImage image = grab(chart);
    for (const Series series : ExposureChart::ALL_SERIES) {
        const QPointF point = chart.point_position(series, 1);
        for (const Series other : ExposureChart::ALL_SERIES) {
            if (other != series)
                QVERIFY(std::abs(point.x() - chart.point_position(other, 1).x()) >= 8);
        }
        QVERIFY2(close_to(image.pixelColor(point.toPoint()), ExposureChart::colour_of(series)),
                 qPrintable(ExposureChart::name_of(series)));
    }
}

void TestExposureChart::screen_readers_read_a_summary()
{
    ExposureChart chart;
    QVERIFY(!chart.accessibleName().isEmpty());
    QCOMPARE(chart.accessibleDescription(),
             QStringLiteral("Aucun scan enregistré pour cette recherche."));
    chart.set_snapshots({snapshot(QStringLiteral("2025-03-14T09:30:05"), 1, 2, 3, 4),
                         snapshot(QStringLiteral("2025-03-16T18:45:00"), 5, 6, 7, 8)});
    QCOMPARE(chart.accessibleDescription(),
             QStringLiteral("2 scans du 14/03/2025 au 16/03/2025 : dernier scan 5 e-mails, "
                            "6 téléphones, 7 adresses, 8 résultats importants."));
    chart.set_snapshots({});
    QCOMPARE(chart.accessibleDescription(), chart.placeholder_text());
}

QTEST_MAIN(TestExposureChart)
#include "test_exposure_chart.moc"
