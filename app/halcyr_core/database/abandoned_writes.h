#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A record or the log of abandoned writes could not be read or written.
class AbandonedWritesError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The writes a close had to drop: recorded when the window closes (a line in a small file
// beside the database, no sync, since the disk may be the one that does not answer), and
// moved into the log at the next start.
class AbandonedWrites
{
public:
    AbandonedWrites(const QString &record_path, const QString &log_path);

    // "{dd/mm/yyyy HH:MM} : {count} enregistrement(s) abandonné(s) à la fermeture".
    static QString line(quint64 count, const QDateTime &when);

    // Adds the line of `count` dropped writes at `when` to the record.
    void record(quint64 count, const QDateTime &when) const;
    // Appends the recorded lines to the log (its folder and itself private), removes the
    // record and returns the lines, oldest first; empty when nothing was recorded.
    QStringList move_to_log() const;

private:
    QString m_record_path;
    QString m_log_path;
};
