#include "privacy/bloctel_helper.h"

#include "config.h"
#include "contacts/contact_finder.h"
#include "privacy/brand_block.h"
#include "search/query_builder.h"

namespace {

// A titled part of the report: the value given, or the placeholder that asks for it.
QString part(const QString &title, const QString &value, const QString &placeholder)
{
    return QStringLiteral("\n\n") + title + QStringLiteral(" :\n")
        + (value.isEmpty() ? placeholder : value);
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
        + part(QStringLiteral("Numéro personnel concerné"), phone_number,
               QStringLiteral("[Votre numéro concerné]"))
        + part(QStringLiteral("Numéro appelant signalé"), caller_number,
               QStringLiteral("[Numéro appelant si connu]"))
        + part(QStringLiteral("Société indiquée"), company_name,
               QStringLiteral("[Société si connue]"))
        + part(QStringLiteral("Date / heure de l'appel"), call_date,
               QStringLiteral("[Date si connue]"))
        + part(QStringLiteral("Pages / sources publiques trouvées par Ombrelis Pro"),
               found_urls_text, QStringLiteral("[URLs trouvées]"))
        + part(QStringLiteral("Observations"), notes,
               QStringLiteral("Rapport préparé avec Ombrelis Pro."))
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
