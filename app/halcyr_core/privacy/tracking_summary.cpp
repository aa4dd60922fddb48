#include "privacy/tracking_summary.h"

#include "exposure/evidence_texts.h"
#include "privacy/removal_deadline.h"
#include "privacy/removal_status.h"

TrackingSummary TrackingSummary::of(const QList<RemovalRequestRow> &rows, const QDate &today)
{
    TrackingSummary summary;
    summary.total = static_cast<int>(rows.size());
    for (const RemovalRequestRow &row : rows) {
        if (row.status == RemovalStatus::PREPARED)
            ++summary.prepared;
        else if (RemovalDeadline::is_late(row, today))
            ++summary.late;
        else if (row.status == RemovalStatus::SENT || row.status == RemovalStatus::FOLLOWED_UP)
            ++summary.waiting;
        else if (row.status == RemovalStatus::REMOVED)
            ++summary.removed;
        else if (row.status == RemovalStatus::REFUSED)
            ++summary.refused;
    }
    return summary;
}

QString TrackingSummary::text() const
{
    return QStringLiteral("%1 demande(s) : %2 préparée(s), %3 en attente de réponse, %4 en "
                          "retard, %5 supprimée(s), %6 refusée(s).")
        .arg(total)
        .arg(prepared)
        .arg(waiting)
        .arg(late)
        .arg(removed)
        .arg(refused);
}

QString TrackingSummary::late_reminder(int late_count)
{
    if (late_count <= 0)
        return QString();
    return QStringLiteral("⏰ %1 demande(s) RGPD sans réponse après le délai d'un mois : voir "
                          "l'onglet Suivi.")
        .arg(late_count);
}

QString TrackingSummary::late_reminder(int late_count, int still_shown,
                                       const EvidenceCounts &unverifiable)
{
    if (late_count <= 0 || still_shown <= 0)
        return late_reminder(late_count);
    return QStringLiteral("⏰ %1 demande(s) RGPD sans réponse après le délai d'un mois (votre "
                          "identifiant apparaît toujours sur %2 de leurs pages%3) : voir "
                          "l'onglet Suivi.")
        .arg(late_count)
        .arg(still_shown)
        .arg(EvidenceTexts::unverifiable_clause(unverifiable));
}
