#include "privacy/group_message_builder.h"

#include "privacy/brand_block.h"
#include "privacy/data_classifier.h"
#include "privacy/removal_request.h"
#include "privacy/url_list_text.h"

#include <utility>

namespace {

QString or_placeholder(const QString &text, const QString &placeholder)
{
    return text.isEmpty() ? placeholder : text;
}

} // namespace

GroupMessageBuilder::GroupMessageBuilder(Signer signer) : m_signer(std::move(signer)) { }

QString GroupMessageBuilder::subject() const
{
    return RemovalRequestBuilder().subject();
}

QString GroupMessageBuilder::body(const Content &content) const
{
    const QString data = content.personal_data.trimmed();
    const QStringList lines = {
        QStringLiteral("Bonjour,"),
        QString(),
        QStringLiteral("Je vous contacte au sujet des pages suivantes listées dans Ombrelis Pro :"),
        QString(),
        UrlListText::text(content.urls),
        QString(),
        QStringLiteral("Ces pages font apparaître des données personnelles me concernant :"),
        data.isEmpty() ? PersonalDataClassifier().detect(content.search_term) : data,
        QString(),
        QStringLiteral("Contacts recensés :"),
        QStringLiteral("Emails fiables :"),
        or_placeholder(content.emails, QStringLiteral("[Aucun]")),
        QString(),
        QStringLiteral("Téléphones :"),
        or_placeholder(content.phones, QStringLiteral("[Aucun]")),
        QString(),
        QStringLiteral("Adresses postales :"),
        or_placeholder(content.addresses, QStringLiteral("[Aucune]")),
        QString(),
        QStringLiteral("Conformément au RGPD, je vous demande de supprimer ces informations ou "
                       "de les désindexer."),
        QString(),
        QStringLiteral("Cordialement,"),
        QString(),
        m_signer.first_name,
        QString(),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + brand_block();
}
