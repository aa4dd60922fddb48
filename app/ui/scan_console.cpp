#include "ui/scan_console.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

ScanConsole::ScanConsole(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("console"));
    setReadOnly(true);
    setAcceptRichText(false);
}

bool ScanConsole::flush()
{
    if (m_pending.isEmpty())
        return false;
    append_plain(QStringLiteral("▶ ") + m_pending.dequeue());
    return true;
}

void ScanConsole::flush_all()
{
    while (flush()) { }
}

void ScanConsole::append_plain(const QString &line)
{
    QScrollBar *bar = verticalScrollBar();
    const bool at_end = bar->value() == bar->maximum();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    if (at_end)
        bar->setValue(bar->maximum());
}
