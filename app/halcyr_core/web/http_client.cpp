#include "web/http_client.h"

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::get(const QString &url, const HttpHeaders &headers, int timeout_seconds)
{
    static const std::atomic_bool never {false};
    return get(url, headers, timeout_seconds, never);
}

HttpResponse HttpClient::get_without_redirect(const QString &, const HttpHeaders &, int,
                                              const std::atomic_bool &)
{
    throw HttpError("requête sans redirection impossible avec ce client");
}

HttpResponse HttpClient::get_from_local_service(const QString &url, const HttpHeaders &headers,
                                                int timeout_seconds, const std::atomic_bool &cancel,
                                                const LoopbackOrigin &)
{
    return get_without_redirect(url, headers, timeout_seconds, cancel);
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpPostResponse HttpClient::post(const QString &, const HttpHeaders &, const QByteArray &,
                                  const QByteArray &, int)
{
    throw HttpError("envoi (POST) non pris en charge par ce client");
}

QString describe(HttpFailure kind)
{
    switch (kind) {
    case HttpFailure::NameNotResolved:
        return QStringLiteral("nom de domaine introuvable");
    case HttpFailure::ConnectionFailed:
        return QStringLiteral("connexion refusée ou interrompue");
    case HttpFailure::TimedOut:
        return QStringLiteral("délai d'attente dépassé");
    case HttpFailure::TlsFailure:
        return QStringLiteral("échec de la connexion sécurisée TLS");
    case HttpFailure::AddressRefused:
        return QStringLiteral("adresse non publique refusée");
    case HttpFailure::BodyTooLarge:
        return QStringLiteral("réponse trop volumineuse");
    case HttpFailure::Cancelled:
        return QStringLiteral("requête annulée");
    case HttpFailure::Other:
        break;
    }
    return QStringLiteral("requête impossible");
}
