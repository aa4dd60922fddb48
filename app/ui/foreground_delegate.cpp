#include "ui/foreground_delegate.h"

#include <QApplication>
#include <QBrush>
#include <QPainter>

namespace {

// More than a cell can ever show; eliding a longer text on every paint would be wasted work.
constexpr int PAINTED_TEXT_LIMIT = 1000;

} // namespace

void ForegroundDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (!foreground.canConvert<QBrush>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QString text = item.text.left(PAINTED_TEXT_LIMIT);
    text.replace(u'\n', QChar::LineSeparator);
    item.text.clear();
    const QWidget *widget = item.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    painter->save();
    painter->setPen(foreground.value<QBrush>().color());
    painter->setFont(item.font);
    painter->drawText(area, static_cast<int>(item.displayAlignment),
                      item.fontMetrics.elidedText(text, item.textElideMode, area.width()));
    painter->restore();
}
