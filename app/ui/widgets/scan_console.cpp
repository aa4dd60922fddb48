#include "ui/widgets/scan_console.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

ScanConsole::ScanConsole(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("console"));
    setReadOnly(true);
    setAcceptRichText(false);
    QScrollBar *bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (!m_scrolling)
            m_following = value >= bar->maximum();
    });
    // The range grows as lines come in, and is laid out late while the console is hidden.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (m_following)
            scroll_to_end();
    });
}

void ScanConsole::follow_end()
{
    m_following = true;
    scroll_to_end();
}

void ScanConsole::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    if (m_following)
        scroll_to_end();
}

void ScanConsole::scroll_to_end()
{
    m_scrolling = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    m_scrolling = false;
}

bool ScanConsole::flush()
{
    if (m_pending.isEmpty())
        return false;
    append_plain(QStringLiteral("▶ ") + m_pending.dequeue());
    if (m_pending.isEmpty())
        Q_EMIT caught_up();
    return true;
}

void ScanConsole::flush_all()
{
    while (flush()) { }
}

void ScanConsole::append_plain(const QString &line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    if (m_following)
        scroll_to_end();
}
