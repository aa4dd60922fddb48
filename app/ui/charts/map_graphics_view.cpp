#include "ui/charts/map_graphics_view.h"

#include <QWheelEvent>

#include <cmath>

namespace {

constexpr qreal ZOOM_PER_NOTCH = 1.2;
// A mouse-wheel notch is 120 units of angle delta.
constexpr qreal NOTCH = 120;

} // namespace

MapGraphicsView::MapGraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHint(QPainter::Antialiasing);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
}

void MapGraphicsView::fit_all()
{
    if (scene())
        fitInView(scene()->sceneRect(), Qt::KeepAspectRatio);
}

void MapGraphicsView::wheelEvent(QWheelEvent *event)
{
    const qreal notches = event->angleDelta().y() / NOTCH;
    if (notches == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const qreal factor = std::pow(ZOOM_PER_NOTCH, notches);
    scale(factor, factor);
    event->accept();
}
