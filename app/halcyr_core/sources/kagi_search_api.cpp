#include "sources/kagi_search_api.h"

#include <QJsonArray>

#include <stdexcept>

namespace {

// Whether error[] says the API balance is spent.
bool says_no_credit(const QJsonObject &body)
{
    for (const QJsonValue &entry : body.value(QLatin1String("error")).toArray()) {
        const QString message = entry.toObject().value(QLatin1String("msg")).toString();
        for (const char *word : {"credit", "balance", "insufficient"}) {
            if (message.contains(QLatin1String(word), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

} // namespace

KagiSearchApi::KagiSearchApi(QString key, const QString &base)
    : ApiSource(Id::Kagi, base, QStringLiteral("/api/v0/search"), QString(), std::move(key))
{
}

ApiSource::Request KagiSearchApi::request(const QString &row_url) const
{
    return {row_url, {{"Accept", "application/json"}, {"Authorization", "Bot " + key().toUtf8()}}};
}

ApiAnswer KagiSearchApi::parse(const QJsonObject &body, const HttpResponse &response) const
{
    if (says_no_credit(body))
        return ApiAnswer::refused(ApiAnswer::Kind::QuotaExhausted, response.status,
                                  QStringLiteral("quota épuisé"));
    const QJsonValue items = body.value(QLatin1String("data"));
    if (!items.isArray())
        throw std::runtime_error("data is no array");
    QList<ApiResult> results;
    for (const QJsonValue &item : items.toArray()) {
        if (!item.isObject())
            throw std::runtime_error("item is no object");
        if (item.toObject().value(QLatin1String("t")).toInt(-1) != 0)
            continue;
        if (std::optional<ApiResult> result = result_of(item, "snippet"))
            results.append(*result);
    }
    return answer_of(std::move(results), response.status);
}

ApiAnswer KagiSearchApi::refusal(int status, const QJsonObject &body,
                                 const HttpResponse &response) const
{
    if (says_no_credit(body))
        return ApiAnswer::refused(ApiAnswer::Kind::QuotaExhausted, status,
                                  QStringLiteral("quota épuisé"));
    return ApiSource::refusal(status, body, response);
}
