#include "privacy/cnil_complaint.h"

#include "privacy/data_classifier.h"
#include "privacy/removal_deadline.h"
#include "privacy/removal_status.h"

namespace {

const QString NOT_GIVEN = QStringLiteral("[non renseigné]");

QString french_date(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString or_not_given(const QString &value)
{
    return value.trimmed().isEmpty() ? NOT_GIVEN : value;
}

} // namespace

bool CnilComplaintBuilder::applies(const RemovalRequestRow &row, const QDate &today)
{
    return row.status == RemovalStatus::REFUSED || RemovalDeadline::is_late(row, today);
}

QString CnilComplaintBuilder::build(const RemovalRequestRow &row, const UserIdentity &identity,
                                    const QDate &today, const QString &dossier_file) const
{
    const bool refused = row.status == RemovalStatus::REFUSED;
    QString data = row.personal_data.trimmed();
    if (data.isEmpty())
        data = PersonalDataClassifier::MISSING_DATA_PLACEHOLDER;

    QString text = QStringLiteral("Objet : demande d'effacement de données personnelles ")
        + (refused ? QStringLiteral("refusée") : QStringLiteral("restée sans réponse"))
        + QStringLiteral("\n\nSite concerné : ") + or_not_given(row.site_name)
        + QStringLiteral("\nPage concernée : ") + row.url
        + QStringLiteral("\nAdresse de contact du site : ") + or_not_given(row.contact_email)
        + QStringLiteral("\n\nDonnées personnelles concernées :\n") + data
        + QStringLiteral("\n\nDemande d'effacement (article 17 du RGPD) adressée le : ")
        + french_date(RemovalDeadline::first_request_date(row));
    const QDate followup = RemovalDeadline::stamp_date(row.last_followup_at);
    text += QStringLiteral("\nRelance : ")
        + (followup.isValid() ? QStringLiteral("envoyée le ") + french_date(followup)
                              : QStringLiteral("aucune"));
    text += QStringLiteral("\n\n");
    const QDate deadline = RemovalDeadline::deadline(row);
    if (refused)
        text += QStringLiteral("Le site a refusé d'effacer ces données.");
    else if (deadline.isValid() && today > deadline)
        text += QStringLiteral("Le délai d'un mois prévu par l'article 12, paragraphe 3, du RGPD "
                               "a expiré le ")
            + french_date(deadline) + QStringLiteral(" sans réponse du site.");
    else
        text += QStringLiteral("Le site n'a pas répondu à ce jour.");
    text += QStringLiteral("\n\nJe demande à la CNIL d'intervenir pour que ces données soient "
                           "effacées.\n\nPlaignant : ")
        + or_not_given(identity.full_name()) + QStringLiteral("\nAdresse email : ")
        + or_not_given(identity.email);
    if (!identity.postal_address.trimmed().isEmpty())
        text += QStringLiteral("\nAdresse postale : ") + identity.postal_address.trimmed();
    if (!dossier_file.isEmpty())
        text += QStringLiteral("\n\nPièces jointes :\n- Dossier de preuves : ") + dossier_file;
    return text + u'\n';
}
