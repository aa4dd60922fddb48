#pragma once

#include <QQueue>
#include <QString>
#include <QTextEdit>

// The scan console: lines are queued by `log` and shown one at a time by `flush`, each
// preceded by "▶ ". Lines are inserted as plain text: what a page says is shown literally,
// markup included, and never loads anything.
class ScanConsole : public QTextEdit
{
    Q_OBJECT
public:
    explicit ScanConsole(QWidget *parent = nullptr);

    void log(const QString &message) { m_pending.enqueue(message); }
    // Shows the oldest queued line; false when none was queued.
    bool flush();
    // Shows every queued line.
    void flush_all();
    const QQueue<QString> &pending() const { return m_pending; }

private:
    void append_plain(const QString &line);

    QQueue<QString> m_pending;
};
