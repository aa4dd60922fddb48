#include "sources/searxng_instance.h"

#include <QJsonArray>

#include <stdexcept>

const QString SearxngInstance::NO_JSON_REASON
    = QStringLiteral("cette instance ne sert pas le format JSON : ajoutez « json » à "
                     "search.formats dans son settings.yml");

SearxngInstance::SearxngInstance(const QString &instance)
    : ApiSource(Id::Searxng, instance.trimmed(), QStringLiteral("/search"),
                QStringLiteral("&format=json"), QString()),
      m_local_origin(LoopbackOrigin::of(instance.trimmed()))
{
}

ApiSource::Request SearxngInstance::request(const QString &row_url) const
{
    return {row_url, {{"Accept", "application/json"}}, m_local_origin};
}

ApiAnswer SearxngInstance::parse(const QJsonObject &body, const HttpResponse &response) const
{
    const QJsonValue items = body.value(QLatin1String("results"));
    if (!items.isArray())
        throw std::runtime_error("results is no array");
    QList<ApiResult> results;
    for (const QJsonValue &item : items.toArray()) {
        if (std::optional<ApiResult> result = result_of(item, "content"))
            results.append(*result);
    }
    return answer_of(std::move(results), response.status);
}

ApiAnswer SearxngInstance::refusal(int status, const QJsonObject &body,
                                   const HttpResponse &response) const
{
    if (status == 403)
        return ApiAnswer::refused(ApiAnswer::Kind::NoJson, status, NO_JSON_REASON);
    return ApiSource::refusal(status, body, response);
}
