#pragma once

#include "watch/watch_counts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The log of watches (WATCH_LOG_PATH), private to its owner: one line per watch, appended,
// never rewritten.
class WatchLog
{
public:
    explicit WatchLog(QString path);

    // "02/01/2027 06:12:40 · camille@example.fr, Camille Martin · 1 nouvelle(s) page(s),
    // 0 réapparue(s), 2 suppression(s) vérifiée(s), 0 encore visible(s), 0 demande(s) en
    // retard · code de sortie 0". Line breaks in an identifier become spaces; no identifier
    // reads "aucun identifiant".
    static QString line(const QDateTime &when, const QStringList &identifiers,
                        const WatchCounts &counts, int exit_status);

    // Appends the watch's line, creating the folder and the file when missing. Throws
    // std::runtime_error, in French, when it cannot be written.
    void append(const QDateTime &when, const QStringList &identifiers, const WatchCounts &counts,
                int exit_status) const;
    // The last `count` lines, oldest first; none while the log is missing. Throws
    // std::runtime_error, in French, when it cannot be read.
    QStringList last_lines(int count) const;

private:
    QString m_path;
};
