#pragma once

#include <QStyledItemDelegate>

// Draws an item that has its own colours in those colours: the theme's style sheet gives
// every table item one text colour and one background, which would otherwise win. A
// selected item is drawn in the selection's colours. The text is wrapped when the view wraps
// text, elided otherwise.
class ForegroundDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
