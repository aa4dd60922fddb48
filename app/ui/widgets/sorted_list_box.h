#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

class QTextEdit;

// Shows a sorted list in a text box, one item per block, items joined by a separator.
//
// A list that only grew since the last call is shown by inserting the new items where they
// belong, which keeps a refresh cheap when the box holds tens of thousands of lines; any other
// change, or a box the user has edited since, gets its whole text replaced. A replacement of
// more than FILL_CHUNK items is written FILL_CHUNK items per event-loop turn (twenty thousand
// lines in one go hold the GUI thread for about a tenth of a second); a list shown meanwhile
// is shown once that fill is over. Either way the box ends up holding exactly the last list
// shown joined by the separator.
class SortedListBox
{
public:
    static constexpr qsizetype FILL_CHUNK = 1000;

    SortedListBox(QTextEdit *box, const QString &separator);

    void show(const QStringList &items);
    // A replacement is still being written.
    bool filling() const { return m_fill_timer.isActive(); }

private:
    bool insert_new_items(const QStringList &items);
    void begin_fill(const QStringList &items);
    void fill_next_chunk();

    QTextEdit *m_box;
    QString m_separator;
    int m_blocks_per_item;
    QStringList m_shown;
    // The list being written by a fill, how many of its items are in the box, and the list
    // to show once it is over.
    QStringList m_filling;
    qsizetype m_filled = 0;
    QStringList m_next;
    QTimer m_fill_timer;
};
