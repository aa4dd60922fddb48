#pragma once

#include "privacy/removal_tracker.h"

#include <QDate>
#include <QString>

#include <exception>

// The status-bar texts of the follow-up of removal requests.
struct TrackingMessages
{
    static inline const QString MISSING_URL
        = QStringLiteral("⚠ Indiquez l'URL concernée avant d'enregistrer la demande.");
    static inline const QString NO_SELECTION
        = QStringLiteral("Sélectionnez une demande dans le tableau.");
    static inline const QString COMPLAINT_NOT_DUE
        = QStringLiteral("⚖ Une plainte CNIL se prépare pour une demande refusée ou restée "
                         "sans réponse après le délai d'un mois.");
    // What "🔁 Relancer" says, disabled, on a request never sent.
    static inline const QString FOLLOW_UP_NEEDS_SENT
        = QStringLiteral("Marquez d'abord la demande envoyée.");
    static inline const QString FOLLOW_UP_READY
        = QStringLiteral("✅ Lettre de relance prête ci-dessous.");
    static inline const QString COMPLAINT_READY = QStringLiteral("✅ Texte prêt ci-dessous.");
    static inline const QString MAIL_CLIENT_FAILED
        = QStringLiteral("⚠ Le client de messagerie n'a pas pu être ouvert (aucun client "
                         "configuré, ou message trop long pour lui).");

    // "✅ Demande enregistrée dans le suivi (n° {id})." or, when an open request was kept,
    // the number of that request.
    static QString saved(const SavedRequest &request);
    // The outcome of saving one request per recipient of the group message.
    static QString group_saved(int created, int kept);
    // "⚠ Suivi : {error}".
    static QString failure(const std::exception &error);
    // What a status button did: "📨 Demande n° {id} marquée envoyée le {dd/mm/yyyy}.", and
    // so on with 🔁 relancée, ✅ supprimée, ⛔ refusée.
    static QString status_changed(qint64 id, const QString &status, const QDate &date);
    // "⚖ Plainte CNIL préparée pour la demande n° {id}."
    static QString complaint_prepared(qint64 id);
    // The question "🔁 Relancer" asks before the request's deadline.
    static QString follow_up_before_deadline(const QDate &deadline);
};
