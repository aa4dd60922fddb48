#include "ui/charts/exposure_chart.h"

#include "theme/data_palette.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal LEFT = 48;
constexpr qreal RIGHT = 24;
constexpr qreal TOP = 34;
constexpr qreal BOTTOM = 42;
constexpr qreal POINT_RADIUS = 4;
// How far apart the markers of series of equal value are set.
constexpr qreal MARKER_SPREAD = 2 * POINT_RADIUS + 3;
// How far from a point's column the mouse may be when there is a single point.
constexpr qreal SINGLE_POINT_REACH = 24;

qint64 value_of(const ScanSnapshot &snapshot, ExposureChart::Series series)
{
    switch (series) {
    case ExposureChart::Series::Emails:
        return snapshot.total_emails;
    case ExposureChart::Series::Phones:
        return snapshot.total_phones;
    case ExposureChart::Series::Addresses:
        return snapshot.total_addresses;
    case ExposureChart::Series::HighPriority:
        return snapshot.high_priority;
    }
    return 0;
}

// "14/03/2025 09:30" from a stored time; the stored text when it cannot be read.
QString date_label(const QString &created_at, const QString &format)
{
    const QDateTime moment = QDateTime::fromString(created_at, Qt::ISODate);
    return moment.isValid() ? moment.toString(format) : created_at;
}

// 1, 2 or 5 times a power of ten, so that four steps reach at least `value`.
qint64 nice_step(qint64 value)
{
    const double raw = std::max<double>(1, std::ceil(value / 4.0));
    const double power = std::pow(10, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw)
            return qint64(factor * power);
    }
    return qint64(10 * power);
}

// The marker of a series: a circle, a square, a triangle or a diamond.
void draw_marker(QPainter &painter, ExposureChart::Series series, const QPointF &centre)
{
    const qreal r = POINT_RADIUS;
    switch (series) {
    case ExposureChart::Series::Emails:
        painter.drawEllipse(centre, r, r);
        return;
    case ExposureChart::Series::Phones:
        painter.drawRect(QRectF(centre - QPointF(r, r), QSizeF(2 * r, 2 * r)));
        return;
    case ExposureChart::Series::Addresses:
        painter.drawPolygon(QPolygonF({centre + QPointF(0, -r - 1), centre + QPointF(r + 1, r),
                                       centre + QPointF(-r - 1, r)}));
        return;
    case ExposureChart::Series::HighPriority:
        painter.drawPolygon(QPolygonF({centre + QPointF(0, -r - 1), centre + QPointF(r + 1, 0),
                                       centre + QPointF(0, r + 1), centre + QPointF(-r - 1, 0)}));
        return;
    }
}

Qt::PenStyle line_style(ExposureChart::Series series)
{
    static constexpr Qt::PenStyle STYLES[]
        = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
    return STYLES[int(series)];
}

} // namespace

ExposureChart::ExposureChart(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumHeight(220);
    setAccessibleName(QStringLiteral("Graphique de l'exposition au fil des scans"));
    setAccessibleDescription(summary());
}

QColor ExposureChart::colour_of(Series series)
{
    using Kind = DataPalette::Kind;
    static constexpr Kind KINDS[] = {Kind::Email, Kind::Phone, Kind::Address, Kind::HighPriority};
    return DataPalette::colour_of(KINDS[int(series)]);
}

QString ExposureChart::name_of(Series series)
{
    switch (series) {
    case Series::Emails:
        return QStringLiteral("Emails");
    case Series::Phones:
        return QStringLiteral("Téléphones");
    case Series::Addresses:
        return QStringLiteral("Adresses");
    case Series::HighPriority:
        return QStringLiteral("Importants");
    }
    return {};
}

void ExposureChart::set_snapshots(const QList<ScanSnapshot> &snapshots)
{
    m_snapshots = snapshots;
    setToolTip(QString());
    setAccessibleDescription(summary());
    update();
}

QString ExposureChart::placeholder_text() const
{
    return m_snapshots.isEmpty() ? QStringLiteral("Aucun scan enregistré pour cette recherche.")
                                 : QString();
}

QString ExposureChart::summary() const
{
    if (m_snapshots.isEmpty())
        return placeholder_text();
    const ScanSnapshot &last = m_snapshots.last();
    const QString day = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("%1 scans du %2 au %3 : dernier scan %4 e-mails, %5 téléphones, "
                          "%6 adresses, %7 résultats importants.")
        .arg(m_snapshots.size())
        .arg(date_label(m_snapshots.first().created_at, day), date_label(last.created_at, day))
        .arg(last.total_emails)
        .arg(last.total_phones)
        .arg(last.total_addresses)
        .arg(last.high_priority);
}

qreal ExposureChart::date_label_width() const
{
    return QFontMetricsF(font()).horizontalAdvance(QStringLiteral("00/00/0000")) + 12;
}

QRectF ExposureChart::plot_area() const
{
    // The first and last dates are centred under their points: room for half of each.
    const qreal half_label = date_label_width() / 2;
    const qreal left = std::max(LEFT, half_label);
    const qreal right = std::max(RIGHT, half_label);
    return QRectF(left, TOP, std::max<qreal>(1, width() - left - right),
                  std::max<qreal>(1, height() - TOP - BOTTOM));
}

QRectF ExposureChart::date_label_area(qsizetype index) const
{
    const qreal label_width = date_label_width();
    const QFontMetricsF metrics(font());
    return QRectF(x_of(index) - label_width / 2, plot_area().bottom() + 4, label_width,
                  2 * metrics.height());
}

qreal ExposureChart::x_of(qsizetype index) const
{
    const QRectF area = plot_area();
    if (m_snapshots.size() <= 1)
        return area.center().x();
    return area.left() + area.width() * index / (m_snapshots.size() - 1);
}

qint64 ExposureChart::axis_top() const
{
    qint64 highest = 0;
    for (const ScanSnapshot &snapshot : m_snapshots) {
        for (const Series series : ALL_SERIES)
            highest = std::max(highest, value_of(snapshot, series));
    }
    return 4 * nice_step(highest);
}

QPointF ExposureChart::point_position(Series series, qsizetype index) const
{
    const QRectF area = plot_area();
    const qint64 value = value_of(m_snapshots.at(index), series);
    const qreal share = qreal(value) / axis_top();
    // Series of the same value at this scan stand side by side, in series order.
    int equal = 0;
    int rank = 0;
    for (const Series other : ALL_SERIES) {
        if (value_of(m_snapshots.at(index), other) != value)
            continue;
        rank += int(other) < int(series) ? 1 : 0;
        ++equal;
    }
    const qreal offset = (rank - (equal - 1) / 2.0) * MARKER_SPREAD;
    return QPointF(x_of(index) + offset, area.bottom() - share * area.height());
}

qsizetype ExposureChart::snapshot_at(const QPointF &position) const
{
    if (m_snapshots.isEmpty() || !plot_area().adjusted(-RIGHT, -8, RIGHT, 8).contains(position))
        return -1;
    const qreal reach = m_snapshots.size() == 1
        ? SINGLE_POINT_REACH
        : plot_area().width() / (m_snapshots.size() - 1) / 2;
    qsizetype nearest = 0;
    for (qsizetype i = 1; i < m_snapshots.size(); ++i) {
        if (std::abs(x_of(i) - position.x()) < std::abs(x_of(nearest) - position.x()))
            nearest = i;
    }
    return std::abs(x_of(nearest) - position.x()) <= reach ? nearest : -1;
}

QString ExposureChart::point_text(qsizetype index) const
{
    const ScanSnapshot &snapshot = m_snapshots.at(index);
    return QStringLiteral("%1 — Emails : %2 | Téléphones : %3 | Adresses : %4 | Importants : %5")
        .arg(date_label(snapshot.created_at, QStringLiteral("dd/MM/yyyy HH:mm:ss")))
        .arg(snapshot.total_emails)
        .arg(snapshot.total_phones)
        .arg(snapshot.total_addresses)
        .arg(snapshot.high_priority);
}

void ExposureChart::mouseMoveEvent(QMouseEvent *event)
{
    const qsizetype index = snapshot_at(event->position());
    const QString text = index < 0 ? QString() : point_text(index);
    if (text != toolTip()) {
        setToolTip(text);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPosition().toPoint(), text, this);
    }
    QWidget::mouseMoveEvent(event);
}

void ExposureChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text_colour = palette().color(QPalette::WindowText);
    QColor grid_colour = text_colour;
    grid_colour.setAlpha(50);
    painter.setPen(text_colour);

    if (m_snapshots.isEmpty()) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, placeholder_text());
        return;
    }

    const QRectF area = plot_area();
    const QFontMetricsF metrics(font());

    // Horizontal grid and value labels.
    const qint64 top = axis_top();
    for (int step = 0; step <= 4; ++step) {
        const qint64 value = top * step / 4;
        const qreal y = area.bottom() - area.height() * step / 4;
        painter.setPen(grid_colour);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(text_colour);
        painter.drawText(QRectF(0, y - metrics.height() / 2, LEFT - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }

    // Dates, thinned so that they do not run into each other.
    const qreal label_width = date_label_width();
    const qreal spacing
        = m_snapshots.size() > 1 ? area.width() / (m_snapshots.size() - 1) : area.width();
    const qsizetype every = std::max<qsizetype>(1, qsizetype(std::ceil(label_width / spacing)));
    for (qsizetype i = 0; i < m_snapshots.size(); i += every) {
        const QString date = date_label(m_snapshots[i].created_at, QStringLiteral("dd/MM/yyyy"));
        const QString time = date_label(m_snapshots[i].created_at, QStringLiteral("HH:mm"));
        const QRectF cell = date_label_area(i).adjusted(0, 0, 0, -metrics.height());
        painter.drawText(cell, Qt::AlignCenter, date);
        painter.drawText(cell.translated(0, metrics.height()), Qt::AlignCenter, time);
    }

    // Legend.
    qreal x = area.left();
    for (const Series series : ALL_SERIES) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_of(series));
        draw_marker(painter, series, QPointF(x + POINT_RADIUS, TOP / 2));
        painter.setPen(text_colour);
        const QString name = name_of(series);
        painter.drawText(QPointF(x + 2 * POINT_RADIUS + 4, TOP / 2 + metrics.ascent() / 2 - 1),
                         name);
        x += 2 * POINT_RADIUS + 4 + metrics.horizontalAdvance(name) + 16;
    }

    // Lines, then points over them.
    for (const Series series : ALL_SERIES) {
        const QColor colour = colour_of(series);
        if (m_snapshots.size() > 1) {
            QPainterPath line(point_position(series, 0));
            for (qsizetype i = 1; i < m_snapshots.size(); ++i)
                line.lineTo(point_position(series, i));
            painter.setPen(QPen(colour, 2, line_style(series)));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(line);
        }
    }
    painter.setPen(Qt::NoPen);
    for (const Series series : ALL_SERIES) {
        painter.setBrush(colour_of(series));
        for (qsizetype i = 0; i < m_snapshots.size(); ++i)
            draw_marker(painter, series, point_position(series, i));
    }
}
