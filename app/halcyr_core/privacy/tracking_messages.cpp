#include "privacy/tracking_messages.h"

QString TrackingMessages::saved(const SavedRequest &request)
{
    if (request.created)
        return QStringLiteral("✅ Demande enregistrée dans le suivi (n° %1).").arg(request.id);
    return QStringLiteral("ℹ Une demande est déjà en cours pour ce destinataire et cette URL "
                          "(n° %1) : elle est conservée.")
        .arg(request.id);
}

QString TrackingMessages::group_saved(int created, int kept)
{
    QString text = QStringLiteral("✅ %1 demande(s) enregistrée(s) dans le suivi.").arg(created);
    if (kept > 0)
        text += QStringLiteral(" %1 demande(s) déjà en cours conservée(s).").arg(kept);
    return text;
}

QString TrackingMessages::failure(const std::exception &error)
{
    return QStringLiteral("⚠ Suivi : ") + QString::fromUtf8(error.what());
}
