/*
 * Assembles the French removal letter by joining fixed paragraphs with the caller's values, in one
 * pass and without keeping any state. Blank name and data are replaced first, so the sentences
 * around them are never left without an object.
 */
#include "privacy/removal_request.h"

#include "config.h"
#include "privacy/brand_block.h"
#include "privacy/data_classifier.h"

QString RemovalRequestBuilder::subject() const
{
    return QStringLiteral("Demande de suppression de données personnelles");
}

QString RemovalRequestBuilder::signature() const
{
    return brand_block();
}

QString RemovalRequestBuilder::build(const QString &url, [[maybe_unused]] const QString &site_name,
                                     const QString &personal_data, const QString &requester_name,
                                     const QString &search_context, const QDate &date) const
{
    // Trimming comes before the emptiness test, so a name made of spaces also falls back to the
    // default.
    QString requester = requester_name.trimmed();
    if (requester.isEmpty())
        requester = DEFAULT_USER_FIRSTNAME;
    QString data = personal_data.trimmed();
    if (data.isEmpty())
        data = PersonalDataClassifier::MISSING_DATA_PLACEHOLDER;

    QString letter = QStringLiteral("Bonjour,\n\n"
                                    "Je vous contacte au sujet de la page suivante :\n\n")
        + url + QStringLiteral("\n\n");
    // Without a search context the whole paragraph goes, its heading included.
    if (!search_context.isEmpty())
        letter += QStringLiteral("Recherche utilisée dans Ombrelis Pro :\n") + search_context
            + QStringLiteral("\n\n");
    // The date is written day first: 5 March 2024 gives "05/03/2024". The signature comes last,
    // after the requester's name.
    letter
        += QStringLiteral("Cette page fait apparaître des données personnelles me concernant :\n")
        + data
        + QStringLiteral(
               "\n\n"
               "Conformément au RGPD, je vous demande de supprimer ces informations ou de "
               "les désindexer lorsque leur conservation n'est pas justifiée.\n\n"
               "Merci de me confirmer la prise en compte de cette demande.\n\n"
               "Demande effectuée le : ")
        + date.toString(QStringLiteral("dd/MM/yyyy"))
        + QStringLiteral("\n\n"
                         "Cordialement,\n\n")
        + requester + QStringLiteral("\n\n") + signature();
    return letter;
}
