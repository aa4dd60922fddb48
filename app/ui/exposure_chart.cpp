#include "ui/exposure_chart.h"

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

} // namespace

ExposureChart::ExposureChart(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumHeight(220);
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
    update();
}

QString ExposureChart::placeholder_text() const
{
    return m_snapshots.isEmpty() ? QStringLiteral("Aucun scan enregistré pour cette recherche.")
                                 : QString();
}

QRectF ExposureChart::plot_area() const
{
    return QRectF(LEFT, TOP, std::max<qreal>(1, width() - LEFT - RIGHT),
                  std::max<qreal>(1, height() - TOP - BOTTOM));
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
    const qreal share = qreal(value_of(m_snapshots.at(index), series)) / axis_top();
    return QPointF(x_of(index), area.bottom() - share * area.height());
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
    const qreal label_width = metrics.horizontalAdvance(QStringLiteral("00/00/0000")) + 12;
    const qreal spacing
        = m_snapshots.size() > 1 ? area.width() / (m_snapshots.size() - 1) : area.width();
    const qsizetype every = std::max<qsizetype>(1, qsizetype(std::ceil(label_width / spacing)));
    for (qsizetype i = 0; i < m_snapshots.size(); i += every) {
        const QString date = date_label(m_snapshots[i].created_at, QStringLiteral("dd/MM/yyyy"));
        const QString time = date_label(m_snapshots[i].created_at, QStringLiteral("HH:mm"));
        const QRectF cell(x_of(i) - label_width / 2, area.bottom() + 4, label_width,
                          metrics.height());
        painter.drawText(cell, Qt::AlignCenter, date);
        painter.drawText(cell.translated(0, metrics.height()), Qt::AlignCenter, time);
    }

    // Legend.
    qreal x = area.left();
    for (const Series series : ALL_SERIES) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_of(series));
        painter.drawEllipse(QPointF(x + POINT_RADIUS, TOP / 2), POINT_RADIUS, POINT_RADIUS);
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
            painter.setPen(QPen(colour, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(line);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (qsizetype i = 0; i < m_snapshots.size(); ++i)
            painter.drawEllipse(point_position(series, i), POINT_RADIUS, POINT_RADIUS);
    }
}
