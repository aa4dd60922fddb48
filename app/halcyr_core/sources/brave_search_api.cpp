#include "sources/brave_search_api.h"

#include <QJsonArray>

#include <stdexcept>

namespace {

// "1, 15000" → {1, 15000}; nothing when a part is no number.
QList<int> figures(const QByteArray &header)
{
    QList<int> values;
    for (const QByteArray &part : header.split(',')) {
        bool number = false;
        const int value = part.trimmed().toInt(&number);
        if (!number)
            return {};
        values.append(value);
    }
    return values;
}

std::optional<std::chrono::seconds> reset_of(const HttpResponse &response)
{
    const QList<int> reset = figures(response.header("X-RateLimit-Reset"));
    if (reset.isEmpty() || reset.first() < 0)
        return std::nullopt;
    return std::chrono::seconds(reset.first());
}

} // namespace

BraveSearchApi::BraveSearchApi(QString key, const QString &base)
    : ApiSource(Id::Brave, base, QStringLiteral("/res/v1/web/search"), QStringLiteral("&count=20"),
                std::move(key))
{
}

ApiSource::Request BraveSearchApi::request(const QString &row_url) const
{
    return {row_url, {{"Accept", "application/json"}, {"X-Subscription-Token", key().toUtf8()}}};
}

ApiAnswer BraveSearchApi::parse(const QJsonObject &body, const HttpResponse &response) const
{
    QList<ApiResult> results;
    const QJsonValue web = body.value(QLatin1String("web"));
    if (web.isObject()) {
        const QJsonValue items = web.toObject().value(QLatin1String("results"));
        if (!items.isArray())
            throw std::runtime_error("web.results is no array");
        for (const QJsonValue &item : items.toArray()) {
            if (std::optional<ApiResult> result = result_of(item, "description"))
                results.append(*result);
        }
    } else if (!web.isUndefined()
               || body.value(QLatin1String("type")).toString() != QLatin1String("search")) {
        // A search without web results still says it is one.
        throw std::runtime_error("no web results");
    }
    ApiAnswer answer = answer_of(std::move(results), response.status);
    const QList<int> remaining = figures(response.header("X-RateLimit-Remaining"));
    if (!remaining.isEmpty()) {
        answer.remaining = remaining.last();
        if (remaining.first() == 0)
            answer.wait = reset_of(response);
    }
    return answer;
}

ApiAnswer BraveSearchApi::refusal(int status, const QJsonObject &body,
                                  const HttpResponse &response) const
{
    const QString code
        = body.value(QLatin1String("error")).toObject().value(QLatin1String("code")).toString();
    if (code.contains(QLatin1String("QUOTA"), Qt::CaseInsensitive))
        return ApiAnswer::refused(ApiAnswer::Kind::QuotaExhausted, status,
                                  QStringLiteral("quota épuisé"));
    ApiAnswer answer = ApiSource::refusal(status, body, response);
    if (answer.kind == ApiAnswer::Kind::RateLimited && !answer.wait)
        answer.wait = reset_of(response);
    return answer;
}
