#pragma once

#include "sources/api_answer.h"
#include "web/http_client.h"
#include "web/loopback_origin.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A search source that answers a query in JSON: an API the user holds a key for, or a
// SearXNG instance the user names. Its rows carry the request URL without the key
// (row_url); `request` adds the key, in headers or in the URL, for its own host only.
//
// The base URL must be https, or http on a loopback host (localhost, *.localhost,
// 127.0.0.0/8, ::1); anything else is refused at construction.
class ApiSource
{
public:
    enum class Id { Brave, Mojeek, Kagi, Searxng };
    static constexpr int COUNT = 4;
    static const QList<Id> &ids(); // in the order of the rows and the dialog
    // "Brave Search", "Mojeek", "Kagi", "SearXNG".
    static QString name_of(Id id);

    struct Request
    {
        QString url;
        HttpHeaders headers;
        // The instance's origin when the user runs it on this machine: the request may then
        // connect to a loopback address.
        std::optional<LoopbackOrigin> local_origin {};
    };

    virtual ~ApiSource();

    Id id() const { return m_id; }
    QString name() const { return name_of(m_id); }

    // The request URL of a query, without the key.
    QString row_url(const QString &query) const;
    // Whether the URL is one of this source's row URLs.
    bool serves(const QString &url) const;
    // The request of one of its row URLs, the key included.
    virtual Request request(const QString &row_url) const = 0;
    // Never throws: a body of the wrong shape is Unreadable.
    ApiAnswer read(const HttpResponse &response) const;
    // One GET of a row URL through `http`, following no redirect (as a local service's GET
    // for a request with a local origin), with `headers` (the scan's) before the source's
    // own; its answer as `read` gives it, or Unreachable. Never throws.
    ApiAnswer ask(HttpClient &http, const QString &row_url, HttpHeaders headers,
                  int timeout_seconds, const std::atomic_bool &cancel) const;

    // Whether the URL's scheme and host are allowed as a source's base URL.
    static bool is_allowed_base(const QString &url);

protected:
    // `base`: scheme and host (and port) without a trailing slash; `path`: from the first
    // slash; `fixed`: the parameters after the query ("&count=20"). Throws
    // std::invalid_argument for a base that is_allowed_base refuses.
    ApiSource(Id id, const QString &base, QString path, QString fixed, QString key);

    const QString &key() const { return m_key; }

    // The answer of a 2xx JSON object. Throws std::runtime_error for a wrong shape.
    virtual ApiAnswer parse(const QJsonObject &body, const HttpResponse &response) const = 0;
    // The answer of a status of 400 or more.
    virtual ApiAnswer refusal(int status, const QJsonObject &body,
                              const HttpResponse &response) const;

    // The url, title and snippet of one result object; nothing when it has no http(s) URL.
    static std::optional<ApiResult> result_of(const QJsonValue &item, const char *snippet_field);
    // Results or Empty.
    static ApiAnswer answer_of(QList<ApiResult> results, int status);

private:
    Id m_id;
    QString m_prefix; // base + path + "?q="
    QString m_fixed;
    QString m_key;
};
