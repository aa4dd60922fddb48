#include "ui/sorted_list_box.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

SortedListBox::SortedListBox(QTextEdit *box, const QString &separator)
    : m_box(box),
      m_separator(separator),
      m_blocks_per_item(static_cast<int>(separator.count(u'\n')))
{
}

void SortedListBox::show(const QStringList &items)
{
    QTextDocument *document = m_box->document();
    const bool untouched = !document->isModified() && !m_shown.isEmpty()
        && document->blockCount() == (m_shown.size() - 1) * m_blocks_per_item + 1;
    if (!untouched || !insert_new_items(items))
        replace_all(items);
    document->setModified(false);
    m_shown = items;
}

void SortedListBox::replace_all(const QStringList &items)
{
    m_box->setPlainText(items.join(m_separator));
}

bool SortedListBox::insert_new_items(const QStringList &items)
{
    // Every item shown must still be there, in the same order, for an insertion to do.
    if (items.size() < m_shown.size())
        return false;
    QList<qsizetype> new_positions;
    qsizetype old = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (old < m_shown.size() && items.at(i) == m_shown.at(old))
            ++old;
        else
            new_positions.append(i);
    }
    if (old != m_shown.size())
        return false;
    if (new_positions.isEmpty())
        return true;

    QTextDocument *document = m_box->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const qsizetype position : std::as_const(new_positions)) {
        // Items before `position` are already in place: the new item starts block
        // position * blocks_per_item, or follows the last item.
        const int block_number = static_cast<int>(position) * m_blocks_per_item;
        if (block_number < document->blockCount()) {
            cursor.setPosition(document->findBlockByNumber(block_number).position());
            cursor.insertText(items.at(position) + m_separator);
        } else {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(m_separator + items.at(position));
        }
    }
    cursor.endEditBlock();
    return true;
}
