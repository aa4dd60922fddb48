/*
 * Builds the French sentences shown while removal requests are followed up. Each function only
 * formats the values it is given; whether a request is new, late or complete is decided by the
 * callers.
 */
#include "privacy/tracking_messages.h"

#include "privacy/removal_status.h"
#include "text/shown_date.h"

QString TrackingMessages::saved(const SavedRequest &request)
{
    if (request.created)
        return QStringLiteral("✅ Demande enregistrée dans le suivi (n° %1).").arg(request.id);
    // Here the number is that of the request already stored, not of the refused draft.
    return QStringLiteral("ℹ Une demande est déjà en cours pour ce destinataire et cette URL "
                          "(n° %1) : elle est conservée.")
        .arg(request.id);
}

QString TrackingMessages::group_saved(int created, int kept)
{
    QString text = QStringLiteral("✅ %1 demande(s) enregistrée(s) dans le suivi.").arg(created);
    // The created count is shown even at zero: 0 created and 2 kept give both sentences.
    if (kept > 0)
        text += QStringLiteral(" %1 demande(s) déjà en cours conservée(s).").arg(kept);
    return text;
}

QString TrackingMessages::failure(const std::exception &error)
{
    return QStringLiteral("⚠ Suivi : ") + QString::fromUtf8(error.what());
}

QString TrackingMessages::status_changed(qint64 id, const QString &status, const QDate &date)
{
    // Any other status, "préparée" included, gets the clipboard mark.
    const QString mark = status == RemovalStatus::SENT ? QStringLiteral("📨")
        : status == RemovalStatus::FOLLOWED_UP         ? QStringLiteral("🔁")
        : status == RemovalStatus::REMOVED             ? QStringLiteral("✅")
        : status == RemovalStatus::REFUSED             ? QStringLiteral("⛔")
                                                       : QStringLiteral("📋");
    // Each arg call fills the lowest marker left, so the order mark, number, then status with date
    // must follow %1 to %4.
    return QStringLiteral("%1 Demande n° %2 marquée %3 le %4.")
        .arg(mark)
        .arg(id)
        .arg(status, shown_date(date));
}

QString TrackingMessages::complaint_prepared(qint64 id)
{
    return QStringLiteral("⚖ Plainte CNIL préparée pour la demande n° %1.").arg(id);
}

QString TrackingMessages::follow_up_before_deadline(const QDate &deadline)
{
    return QStringLiteral("Le délai d'un mois n'est pas écoulé (échéance le %1). Relancer quand "
                          "même ?")
        .arg(shown_date(deadline));
}
