#include "privacy/followup_letter.h"

#include "privacy/brand_block.h"
#include "privacy/data_classifier.h"
#include "privacy/removal_deadline.h"
#include "privacy/removal_request.h"

namespace {

QString french_date(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString FollowUpLetterBuilder::subject(const RemovalRequestRow &row) const
{
    const QString original
        = row.subject.trimmed().isEmpty() ? RemovalRequestBuilder().subject() : row.subject;
    return QStringLiteral("Relance : ") + original;
}

QString FollowUpLetterBuilder::build(const RemovalRequestRow &row, const UserIdentity &identity,
                                     const QDate &today) const
{
    QString data = row.personal_data.trimmed();
    if (data.isEmpty())
        data = PersonalDataClassifier::MISSING_DATA_PLACEHOLDER;

    QString letter = QStringLiteral("Bonjour,\n\n"
                                    "Le ")
        + french_date(RemovalDeadline::first_request_date(row))
        + QStringLiteral(", je vous ai demandé de supprimer des données personnelles me "
                         "concernant, publiées sur la page suivante :\n\n")
        + row.url + QStringLiteral("\n\nDonnées personnelles concernées :\n") + data
        + QStringLiteral("\n\n"
                         "L'article 12, paragraphe 3, du RGPD vous impose de répondre à une "
                         "telle demande dans un délai d'un mois à compter de sa réception.");
    const QDate deadline = RemovalDeadline::deadline(row);
    if (deadline.isValid() && today > deadline)
        letter += QStringLiteral(" Ce délai a expiré le ") + french_date(deadline)
            + QStringLiteral(" sans réponse de votre part.");
    letter
        += QStringLiteral("\n\n"
                          "Je vous demande donc à nouveau d'effacer ces données, conformément à "
                          "l'article 17 du RGPD (droit à l'effacement), et de me confirmer cet "
                          "effacement.\n\n"
                          "Sans réponse de votre part, je déposerai une plainte auprès de la CNIL "
                          "(Commission nationale de l'informatique et des libertés).\n\n"
                          "Relance effectuée le : ")
        + french_date(today) + QStringLiteral("\n\nCordialement,\n\n");
    for (const QString &line : {identity.full_name(), identity.email.trimmed()}) {
        if (!line.isEmpty())
            letter += line + u'\n';
    }
    return letter + u'\n' + brand_block();
}
