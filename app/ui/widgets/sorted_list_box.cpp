#include "ui/widgets/sorted_list_box.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <utility>

SortedListBox::SortedListBox(QTextEdit *box, const QString &separator)
    : m_box(box),
      m_separator(separator),
      m_blocks_per_item(static_cast<int>(separator.count(u'\n')))
{
    m_fill_timer.setInterval(0);
    QObject::connect(&m_fill_timer, &QTimer::timeout, [this] { fill_next_chunk(); });
}

void SortedListBox::show(const QStringList &items)
{
    if (filling()) {
        m_next = items;
        return;
    }
    QTextDocument *document = m_box->document();
    const bool untouched = !document->isModified() && !m_shown.isEmpty()
        && document->blockCount() == (m_shown.size() - 1) * m_blocks_per_item + 1;
    if (!untouched || !insert_new_items(items)) {
        if (items.size() > FILL_CHUNK) {
            begin_fill(items);
            return;
        }
        m_box->setPlainText(items.join(m_separator));
    }
    document->setModified(false);
    m_shown = items;
}

void SortedListBox::begin_fill(const QStringList &items)
{
    m_box->clear();
    m_shown.clear();
    m_filling = items;
    m_filled = 0;
    m_next = items;
    fill_next_chunk();
    m_fill_timer.start();
}

void SortedListBox::fill_next_chunk()
{
    const qsizetype count = std::min(FILL_CHUNK, m_filling.size() - m_filled);
    QTextCursor cursor(m_box->document());
    cursor.movePosition(QTextCursor::End);
    const QString chunk = m_filling.mid(m_filled, count).join(m_separator);
    cursor.insertText(m_filled == 0 ? chunk : m_separator + chunk);
    m_filled += count;
    if (m_filled < m_filling.size())
        return;
    m_fill_timer.stop();
    m_box->document()->setModified(false);
    m_shown = std::exchange(m_filling, {});
    const QStringList next = std::exchange(m_next, {});
    if (next != m_shown)
        show(next);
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
