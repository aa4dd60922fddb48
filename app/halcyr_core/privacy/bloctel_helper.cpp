#include "privacy/bloctel_helper.h"

#include "config.h"
#include "contacts/contact_finder.h"
#include "privacy/brand_block.h"
#include "search/query_builder.h"

namespace {

QString or_placeholder(const QString &value, const QString &placeholder)
{
    return value.isEmpty() ? placeholder : value;
}

} // namespace

QString BloctelReportBuilder::build(const QString &phone_number, const QString &found_urls_text,
                                    const QString &caller_number, const QString &company_name,
                                    const QString &call_date, const QString &notes,
                                    const QDate &date, const UserIdentity &requester) const
{
    const QString last_name = requester.last_name.trimmed();
    return QStringLiteral("Rapport préparatoire Bloctel\n\n"
                          "Prénom : ")
        + requester.first_name
        + (last_name.isEmpty() ? QString() : QStringLiteral("\nNom : ") + last_name)
        + QStringLiteral("\nAdresse email : ") + requester.email
        + QStringLiteral("\n\nNuméro personnel concerné :\n")
        + or_placeholder(phone_number, QStringLiteral("[Votre numéro concerné]"))
        + QStringLiteral("\n\nNuméro appelant signalé :\n")
        + or_placeholder(caller_number, QStringLiteral("[Numéro appelant si connu]"))
        + QStringLiteral("\n\nSociété indiquée :\n")
        + or_placeholder(company_name, QStringLiteral("[Société si connue]"))
        + QStringLiteral("\n\nDate / heure de l'appel :\n")
        + or_placeholder(call_date, QStringLiteral("[Date si connue]"))
        + QStringLiteral("\n\nPages / sources publiques trouvées par Ombrelis Pro :\n")
        + or_placeholder(found_urls_text, QStringLiteral("[URLs trouvées]"))
        + QStringLiteral("\n\nObservations :\n")
        + or_placeholder(notes, QStringLiteral("Rapport préparé avec Ombrelis Pro."))
        + QStringLiteral("\n\nDate : ") + date.toString(QStringLiteral("dd/MM/yyyy"))
        + QStringLiteral("\n\nLiens utiles :\n- Bloctel : ") + BLOCTEL_HOME_URL
        + QStringLiteral("\n- Créer un signalement : ") + BLOCTEL_SIGNAL_URL
        + QStringLiteral("\n- Mes signalements : ") + BLOCTEL_MY_REPORTS_URL
        + QStringLiteral("\n- 33700 : ") + SIGNAL_SPAM_33700_URL + QStringLiteral("\n\n")
        + brand_block();
}

QString BloctelReportBuilder::number_of_search(const QString &term)
{
    const QString trimmed = term.trimmed();
    const QRegularExpressionMatch match = QueryBuilder::PHONE_RE.match(trimmed);
    if (!match.hasMatch() || match.capturedStart() != 0 || match.capturedLength() != trimmed.size())
        return QString();
    return ContactFinder::normalize_phone(trimmed).value_or(QString());
}
