#pragma once

#include "sources/api_source.h"

// Mojeek API: GET {base}/search?q=…&fmt=json&api_key={key}; response.status is "OK" or an
// error text ("ERROR: Daily Limit Reached"), results in response.results[] (url, title,
// desc). The key travels in the URL, so only `request` ever holds it.
class MojeekApi : public ApiSource
{
public:
    static constexpr const char *BASE = "https://api.mojeek.com";

    explicit MojeekApi(QString key, const QString &base = QString::fromLatin1(BASE));

    Request request(const QString &row_url) const override;

protected:
    ApiAnswer parse(const QJsonObject &body, const HttpResponse &response) const override;
    ApiAnswer refusal(int status, const QJsonObject &body,
                      const HttpResponse &response) const override;

private:
    // The answer of a response.status other than "OK".
    ApiAnswer status_error(const QString &text, int status) const;
};
