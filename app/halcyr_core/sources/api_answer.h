#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

class HttpError;

// One organic result of a search source's JSON answer.
struct ApiResult
{
    QString url;
    QString title;
    QString snippet;
};

// What one request to a search source gave. `reason` is the source's refusal in the words
// the console and the sources dialog show ("clé refusée (HTTP 401)", "quota épuisé"…),
// empty for Results and Empty.
struct ApiAnswer
{
    enum class Kind {
        Results,
        Empty,
        KeyRefused, // 401, or 403 from a keyed source
        QuotaExhausted,
        RateLimited, // 429
        NoJson, // a SearXNG instance that does not serve its JSON format (403)
        Unreadable, // a body that is not the expected JSON shape
        Redirected,
        Error, // any other refusal
        Unreachable, // no response at the transport level
    };

    Kind kind = Kind::Unreadable;
    int status = 0; // 0 when unreachable
    QString reason;
    QList<ApiResult> results;
    // Requests the source says remain on the key, when it says so.
    std::optional<int> remaining;
    // How long the source asks to wait before the next request (Retry-After, or the reset of
    // an exhausted rate window), when it says so.
    std::optional<std::chrono::seconds> wait;

    static ApiAnswer refused(Kind kind, int status, const QString &reason);
    // The transport failure in its French words (never the URL, which may carry a key).
    static ApiAnswer unreachable(const HttpError &error);

    // Whether the source should get no further request during the scan.
    bool suspends() const
    {
        return kind == Kind::KeyRefused || kind == Kind::QuotaExhausted || kind == Kind::RateLimited
            || kind == Kind::NoJson;
    }
};
