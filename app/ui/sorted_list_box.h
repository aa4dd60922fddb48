#pragma once

#include <QString>
#include <QStringList>

class QTextEdit;

// Shows a sorted list in a text box, one item per block, items joined by a separator.
//
// A list that only grew since the last call is shown by inserting the new items where they
// belong, which keeps a refresh cheap when the box holds tens of thousands of lines; any other
// change, or a box the user has edited since, gets its whole text replaced. Either way the
// box ends up holding exactly `items` joined by the separator.
class SortedListBox
{
public:
    SortedListBox(QTextEdit *box, const QString &separator);

    void show(const QStringList &items);

private:
    void replace_all(const QStringList &items);
    bool insert_new_items(const QStringList &items);

    QTextEdit *m_box;
    QString m_separator;
    int m_blocks_per_item;
    QStringList m_shown;
};
