#pragma once

#include "sources/api_source.h"

// Kagi Search API: GET {base}/api/v0/search?q=… with "Authorization: Bot {key}"; data[]
// items, t 0 for a result (url, title, snippet), 1 for related searches; a refusal lists
// its messages in error[] (msg).
class KagiSearchApi : public ApiSource
{
public:
    static constexpr const char *BASE = "https://kagi.com";

    explicit KagiSearchApi(QString key, const QString &base = QString::fromLatin1(BASE));

    Request request(const QString &row_url) const override;

protected:
    ApiAnswer parse(const QJsonObject &body, const HttpResponse &response) const override;
    ApiAnswer refusal(int status, const QJsonObject &body,
                      const HttpResponse &response) const override;
};
