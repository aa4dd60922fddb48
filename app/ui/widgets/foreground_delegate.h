#pragma once

#include <QList>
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

    // The cells of `columns` keep both ends of their text in sight (URLs, addresses).
    void elide_in_the_middle(QList<int> columns) { m_middle_elided = std::move(columns); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QList<int> m_middle_elided;
};
