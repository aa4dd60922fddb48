#include "ui/widgets/foreground_delegate.h"

#include <QApplication>
#include <QBrush>
#include <QPainter>

namespace {

// More than a cell can ever show; laying out a longer text on every paint would be wasted
// work.
constexpr int PAINTED_TEXT_LIMIT = 1000;

} // namespace

void ForegroundDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_middle_elided.contains(index.column()))
        option->textElideMode = Qt::ElideMiddle;
}

void ForegroundDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QVariant background = index.data(Qt::BackgroundRole);
    if (!foreground.canConvert<QBrush>() && !background.canConvert<QBrush>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QString text = item.text.left(PAINTED_TEXT_LIMIT);
    item.text.clear();
    const QWidget *widget = item.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The sheet's background, the selection and the focus frame, without the text.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (background.canConvert<QBrush>() && !(item.state & QStyle::State_Selected))
        painter->fillRect(item.rect, background.value<QBrush>());

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    painter->save();
    painter->setClipRect(area);
    painter->setFont(item.font);
    // A selected item is written in the selection's text colour: an item's own colour (cyan,
    // orange) is not readable on the selection's blue.
    const bool selected = item.state & QStyle::State_Selected;
    painter->setPen(selected ? item.palette.color(QPalette::HighlightedText)
                        : foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color()
                                                          : item.palette.color(QPalette::Text));
    const int alignment = static_cast<int>(item.displayAlignment);
    if (item.features & QStyleOptionViewItem::WrapText) {
        painter->drawText(area, alignment | Qt::TextWordWrap, text);
    } else {
        text.replace(u'\n', QChar::LineSeparator);
        painter->drawText(area, alignment,
                          item.fontMetrics.elidedText(text, item.textElideMode, area.width()));
    }
    painter->restore();
}
