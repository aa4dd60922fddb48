#pragma once

#include "sources/api_source.h"

// A SearXNG instance the user names: GET {instance}/search?q=…&format=json; results[]
// (url, title, content). It has no key; an instance that does not serve its JSON format
// answers 403. An instance on a loopback host (the user's own) is asked as a local service:
// its requests, and only they, may connect to a loopback address.
class SearxngInstance : public ApiSource
{
public:
    static const QString NO_JSON_REASON;

    // Throws std::invalid_argument for an address that is neither https nor http on loopback.
    explicit SearxngInstance(const QString &instance);

    Request request(const QString &row_url) const override;

protected:
    ApiAnswer parse(const QJsonObject &body, const HttpResponse &response) const override;
    ApiAnswer refusal(int status, const QJsonObject &body,
                      const HttpResponse &response) const override;

private:
    std::optional<LoopbackOrigin> m_local_origin;
};
