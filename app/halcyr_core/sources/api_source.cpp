#include "sources/api_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <stdexcept>

ApiAnswer ApiAnswer::refused(Kind kind, int status, const QString &reason)
{
    ApiAnswer answer;
    answer.kind = kind;
    answer.status = status;
    answer.reason = reason;
    return answer;
}

ApiAnswer ApiAnswer::unreachable(const HttpError &error)
{
    return refused(Kind::Unreachable, 0, describe(error.kind()));
}

const QList<ApiSource::Id> &ApiSource::ids()
{
    static const QList<Id> all = {Id::Brave, Id::Mojeek, Id::Kagi, Id::Searxng};
    return all;
}

QString ApiSource::name_of(Id id)
{
    switch (id) {
    case Id::Brave:
        return QStringLiteral("Brave Search");
    case Id::Mojeek:
        return QStringLiteral("Mojeek");
    case Id::Kagi:
        return QStringLiteral("Kagi");
    case Id::Searxng:
        break;
    }
    return QStringLiteral("SearXNG");
}

ApiSource::~ApiSource() = default;

bool ApiSource::is_allowed_base(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return false;
    if (parsed.scheme() == QLatin1String("https"))
        return true;
    if (parsed.scheme() != QLatin1String("http"))
        return false;
    return LoopbackOrigin::is_loopback_host(parsed.host());
}

ApiSource::ApiSource(Id id, const QString &base, QString path, QString fixed, QString key)
    : m_id(id), m_fixed(std::move(fixed)), m_key(std::move(key))
{
    if (!is_allowed_base(base))
        throw std::invalid_argument(
            QStringLiteral("adresse refusée pour %1 : https:// attendu (http:// sur cette "
                           "machine seulement)")
                .arg(name_of(id))
                .toStdString());
    QString trimmed = base;
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    m_prefix = trimmed + path + QStringLiteral("?q=");
}

QString ApiSource::row_url(const QString &query) const
{
    return m_prefix + QString::fromLatin1(QUrl::toPercentEncoding(query)) + m_fixed;
}

bool ApiSource::serves(const QString &url) const
{
    return url.startsWith(m_prefix);
}

namespace {

bool is_redirect(int status)
{
    return status >= 300 && status < 400;
}

} // namespace

ApiAnswer ApiSource::read(const HttpResponse &response) const
{
    const int status = response.status;
    if (is_redirect(status))
        return ApiAnswer::refused(ApiAnswer::Kind::Redirected, status,
                                  QStringLiteral("réponse inattendue (redirection)"));
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(response.body.toUtf8(), &error);
    const QJsonObject body = document.isObject() ? document.object() : QJsonObject();
    if (status >= 400)
        return refusal(status, body, response);
    const ApiAnswer unreadable = ApiAnswer::refused(ApiAnswer::Kind::Unreadable, status,
                                                    QStringLiteral("réponse illisible"));
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return unreadable;
    try {
        return parse(body, response);
    } catch (const std::runtime_error &) {
        return unreadable;
    }
}

ApiAnswer ApiSource::ask(HttpClient &http, const QString &row_url, HttpHeaders headers,
                         int timeout_seconds, const std::atomic_bool &cancel) const
{
    const Request own = request(row_url);
    headers.append(own.headers);
    try {
        return read(own.local_origin
                        ? http.get_from_local_service(own.url, headers, timeout_seconds, cancel,
                                                      *own.local_origin)
                        : http.get_without_redirect(own.url, headers, timeout_seconds, cancel));
    } catch (const HttpError &error) {
        return ApiAnswer::unreachable(error);
    } catch (const std::exception &) {
        return ApiAnswer::unreachable(HttpError(""));
    }
}

ApiAnswer ApiSource::refusal(int status, const QJsonObject &, const HttpResponse &response) const
{
    using Kind = ApiAnswer::Kind;
    switch (status) {
    case 401:
    case 403:
        return ApiAnswer::refused(Kind::KeyRefused, status,
                                  QStringLiteral("clé refusée (HTTP %1)").arg(status));
    case 402:
        return ApiAnswer::refused(Kind::QuotaExhausted, status, QStringLiteral("quota épuisé"));
    case 429: {
        ApiAnswer answer = ApiAnswer::refused(Kind::RateLimited, status,
                                              QStringLiteral("trop de requêtes (HTTP 429)"));
        bool number = false;
        const int seconds = response.retry_after.toInt(&number);
        if (number && seconds >= 0)
            answer.wait = std::chrono::seconds(seconds);
        return answer;
    }
    default:
        break;
    }
    return ApiAnswer::refused(Kind::Error, status, QStringLiteral("erreur HTTP %1").arg(status));
}

std::optional<ApiResult> ApiSource::result_of(const QJsonValue &item, const char *snippet_field)
{
    if (!item.isObject())
        throw std::runtime_error("result is no object");
    const QJsonObject object = item.toObject();
    const QString url = object.value(QLatin1String("url")).toString();
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        return std::nullopt;
    return ApiResult {url, object.value(QLatin1String("title")).toString(),
                      object.value(QLatin1String(snippet_field)).toString()};
}

ApiAnswer ApiSource::answer_of(QList<ApiResult> results, int status)
{
    ApiAnswer answer;
    answer.kind = results.isEmpty() ? ApiAnswer::Kind::Empty : ApiAnswer::Kind::Results;
    answer.status = status;
    answer.results = std::move(results);
    return answer;
}
