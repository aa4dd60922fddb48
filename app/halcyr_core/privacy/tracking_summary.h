#pragma once

#include "database/removal_request_row.h"
#include "exposure/evidence_counts.h"

#include <QDate>
#include <QList>
#include <QString>

// Counts of the tracked requests by state. The states are disjoint: a late request
// (see RemovalDeadline::is_late) is not also counted as waiting for an answer.
struct TrackingSummary
{
    int total = 0;
    int prepared = 0;
    // Sent or followed up, deadline not yet passed.
    int waiting = 0;
    int late = 0;
    int removed = 0;
    int refused = 0;

    static TrackingSummary of(const QList<RemovalRequestRow> &rows, const QDate &today);
    // "{n} demande(s) : {p} préparée(s), …, {r} refusée(s)."
    QString text() const;
    // The status-bar reminder of late requests; empty when none is late.
    static QString late_reminder(int late_count);
    // The same, telling how many of them still showed the term at the last check, and of
    // those the pages no verification could read since they were seen
    // (EvidenceTexts::unverifiable_clause).
    static QString late_reminder(int late_count, int still_shown,
                                 const EvidenceCounts &unverifiable = {});
};
