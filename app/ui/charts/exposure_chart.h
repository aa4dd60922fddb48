#pragma once

#include "intelligence/scan_snapshot.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

// The exposure of one search term over its scans: e-mails, phones, addresses and
// high-priority results of each snapshot as four coloured lines, each with markers of its
// own shape (series of equal value at a scan are set side by side), one evenly spaced point
// per scan with its whole date below, a legend above, and the values of the point under the
// mouse in a tooltip. Without snapshots it shows "Aucun scan enregistré pour cette
// recherche.". Screen readers read a summary of it in its accessible description.
class ExposureChart : public QWidget
{
    Q_OBJECT
public:
    enum class Series { Emails, Phones, Addresses, HighPriority };
    static constexpr Series ALL_SERIES[]
        = {Series::Emails, Series::Phones, Series::Addresses, Series::HighPriority};

    explicit ExposureChart(QWidget *parent = nullptr);

    static QColor colour_of(Series series);
    static QString name_of(Series series);

    // Oldest first, as TermSnapshots::of_query gives them; drawn in that order.
    void set_snapshots(const QList<ScanSnapshot> &snapshots);
    const QList<ScanSnapshot> &snapshots() const { return m_snapshots; }

    // The text shown instead of the chart: empty when there are snapshots.
    QString placeholder_text() const;
    // Where the point of `series` for snapshot `index` is drawn, in widget coordinates.
    QPointF point_position(Series series, qsizetype index) const;
    // Where the date of snapshot `index` is written, in widget coordinates.
    QRectF date_label_area(qsizetype index) const;
    // The placeholder text, or "{n} scans du {first} au {last} : dernier scan {e} e-mails, ..."
    QString summary() const;
    // The snapshot whose point column is nearest to `position`, or -1 when none is close.
    qsizetype snapshot_at(const QPointF &position) const;
    // "{date} — Emails : e | Téléphones : p | Adresses : a | Importants : h".
    QString point_text(qsizetype index) const;

    QSize sizeHint() const override { return {640, 260}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRectF plot_area() const;
    qreal date_label_width() const;
    qreal x_of(qsizetype index) const;
    qint64 axis_top() const;

    QList<ScanSnapshot> m_snapshots;
};
