#pragma once

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <functional>

// What ran, in order, with "|" wherever the event loop went through one turn of its own:
// the probe posts itself again each time it runs, so it runs once between two slices.
class TurnJournal : public QObject
{
public:
    void note(const QString &what) { m_lines.append(what); }
    void start_turn_marks()
    {
        m_marking = true;
        QMetaObject::invokeMethod(
            this, [this] { mark_turn(); }, Qt::QueuedConnection);
    }
    // Runs the event loop until `done`, then stops the marks; the marks are trimmed.
    bool run_until(const std::function<bool()> &done)
    {
        const bool ok = QTest::qWaitFor(done, 10000);
        m_marking = false;
        QCoreApplication::sendPostedEvents();
        while (!m_lines.isEmpty() && m_lines.last() == QLatin1String("|"))
            m_lines.removeLast();
        while (!m_lines.isEmpty() && m_lines.first() == QLatin1String("|"))
            m_lines.removeFirst();
        return ok;
    }
    const QStringList &lines() const { return m_lines; }
    // The lines between two marks, turn by turn.
    QList<QStringList> turns() const
    {
        QList<QStringList> turns {{}};
        for (const QString &line : m_lines) {
            if (line == QLatin1String("|"))
                turns.append(QStringList {});
            else
                turns.last().append(line);
        }
        return turns;
    }

private:
    void mark_turn()
    {
        if (!m_marking)
            return;
        note(QStringLiteral("|"));
        QMetaObject::invokeMethod(
            this, [this] { mark_turn(); }, Qt::QueuedConnection);
    }

    QStringList m_lines;
    bool m_marking = false;
};
