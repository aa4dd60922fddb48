#pragma once

#include "sources/api_source.h"

// Brave Search API: GET {base}/res/v1/web/search?q=…&count=20 with the key in
// X-Subscription-Token; results in web.results[] (url, title, description). The rate
// windows come as lists in X-RateLimit-Remaining and X-RateLimit-Reset, the per-second
// window first and the monthly one last: the last remaining figure is what the key has
// left, and an exhausted per-second window asks to wait for its reset.
class BraveSearchApi : public ApiSource
{
public:
    static constexpr const char *BASE = "https://api.search.brave.com";

    explicit BraveSearchApi(QString key, const QString &base = QString::fromLatin1(BASE));

    Request request(const QString &row_url) const override;

protected:
    ApiAnswer parse(const QJsonObject &body, const HttpResponse &response) const override;
    ApiAnswer refusal(int status, const QJsonObject &body,
                      const HttpResponse &response) const override;
};
