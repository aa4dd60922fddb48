#pragma once

#include <QQueue>
#include <QString>
#include <QTextEdit>

// The scan console: lines are queued by `log` and shown one at a time by `flush`, each
// preceded by "▶ ". Lines are inserted as plain text: what a page says is shown literally,
// markup included, and never loads anything. The view follows the last line unless the
// user has scrolled up from it; scrolling back down to the end follows it again.
class ScanConsole : public QTextEdit
{
    Q_OBJECT
public:
    explicit ScanConsole(QWidget *parent = nullptr);

    // Follows the last line again, whatever the user scrolled to.
    void follow_end();

    void log(const QString &message) { m_pending.enqueue(message); }
    // Shows the oldest queued line; false when none was queued.
    bool flush();
    // Shows every queued line.
    void flush_all();
    const QQueue<QString> &pending() const { return m_pending; }

Q_SIGNALS:
    // A flush has shown the last queued line.
    void caught_up();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void append_plain(const QString &line);
    void scroll_to_end();

    QQueue<QString> m_pending;
    bool m_following = true;
    // The console itself is moving the scroll bar, not the user.
    bool m_scrolling = false;
};
