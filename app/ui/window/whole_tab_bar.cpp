#include "ui/window/whole_tab_bar.h"

#include <QPainter>
#include <QToolButton>

#include <algorithm>

QRect WholeTabBar::clear_area() const
{
    QRect clear = rect();
    for (const QToolButton *button : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (!button->isVisible())
            continue;
        const QRect place = button->geometry();
        if (place.center().x() < width() / 2)
            clear.setLeft(std::max(clear.left(), place.right() + 1));
        else
            clear.setRight(std::min(clear.right(), place.left() - 1));
    }
    return clear;
}

void WholeTabBar::paintEvent(QPaintEvent *event)
{
    QTabBar::paintEvent(event);
    const QRect clear = clear_area();
    QPainter painter(this);
    for (int index = 0; index < count(); ++index) {
        const QRect tab = tabRect(index);
        const bool cut = tab.left() < clear.left() || tab.right() > clear.right();
        if (cut && tab.right() >= clear.left() && tab.left() <= clear.right())
            painter.fillRect(QRect(QPoint(std::max(tab.left(), clear.left()), 0),
                                   QPoint(std::min(tab.right(), clear.right()), height() - 1)),
                             palette().color(QPalette::Window));
    }
}
