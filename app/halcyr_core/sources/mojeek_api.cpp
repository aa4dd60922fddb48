#include "sources/mojeek_api.h"

#include <QJsonArray>
#include <QUrl>

#include <stdexcept>

namespace {

constexpr qsizetype MAX_STATUS_TEXT = 120;

} // namespace

MojeekApi::MojeekApi(QString key, const QString &base)
    : ApiSource(Id::Mojeek, base, QStringLiteral("/search"), QStringLiteral("&fmt=json"),
                std::move(key))
{
}

ApiSource::Request MojeekApi::request(const QString &row_url) const
{
    return {row_url + QStringLiteral("&api_key=")
                + QString::fromLatin1(QUrl::toPercentEncoding(key())),
            {{"Accept", "application/json"}}};
}

ApiAnswer MojeekApi::status_error(const QString &text, int status) const
{
    if (text.contains(QLatin1String("limit"), Qt::CaseInsensitive))
        return ApiAnswer::refused(ApiAnswer::Kind::QuotaExhausted, status,
                                  QStringLiteral("quota épuisé"));
    if (text.contains(QLatin1String("key"), Qt::CaseInsensitive))
        return ApiAnswer::refused(ApiAnswer::Kind::KeyRefused, status,
                                  QStringLiteral("clé refusée (HTTP %1)").arg(status));
    // The source's own words, shortened, and never with the key in them.
    QString shown = text.left(MAX_STATUS_TEXT);
    if (!key().isEmpty())
        shown.replace(key(), QStringLiteral("••••"));
    return ApiAnswer::refused(ApiAnswer::Kind::Error, status, shown);
}

ApiAnswer MojeekApi::parse(const QJsonObject &body, const HttpResponse &response) const
{
    const QJsonValue inner = body.value(QLatin1String("response"));
    if (!inner.isObject())
        throw std::runtime_error("no response object");
    const QJsonObject object = inner.toObject();
    const QJsonValue status = object.value(QLatin1String("status"));
    if (!status.isString())
        throw std::runtime_error("no status");
    if (status.toString() != QLatin1String("OK"))
        return status_error(status.toString(), response.status);
    const QJsonValue items = object.value(QLatin1String("results"));
    if (!items.isUndefined() && !items.isArray())
        throw std::runtime_error("results is no array");
    QList<ApiResult> results;
    for (const QJsonValue &item : items.toArray()) {
        if (std::optional<ApiResult> result = result_of(item, "desc"))
            results.append(*result);
    }
    return answer_of(std::move(results), response.status);
}

ApiAnswer MojeekApi::refusal(int status, const QJsonObject &body,
                             const HttpResponse &response) const
{
    const QString text = body.value(QLatin1String("response"))
                             .toObject()
                             .value(QLatin1String("status"))
                             .toString();
    if (text.contains(QLatin1String("limit"), Qt::CaseInsensitive))
        return status_error(text, status);
    return ApiSource::refusal(status, body, response);
}
