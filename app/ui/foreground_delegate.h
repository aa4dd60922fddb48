#pragma once

#include <QStyledItemDelegate>

// Draws the text of an item that has its own foreground colour in that colour: the theme's
// style sheet gives every table item one text colour, which would otherwise win.
class ForegroundDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
