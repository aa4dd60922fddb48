#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

// Request headers, as (name, value) pairs sent in this order.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse
{
    int status = 0;
    QString body; // decoded text of the response body
};

// A GET that gave no response: malformed URL, connection failure, time-out, oversized body...
// The message is meant for the user (it carries the transport library's own message).
class HttpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Plain HTTP GET, giving the final status and the decoded body. Implementations must allow
// concurrent calls from several threads on one instance.
class HttpClient
{
public:
    virtual ~HttpClient();

    // Throws HttpError when no response could be obtained. Any status, 4xx and 5xx included,
    // is a response.
    virtual HttpResponse get(const QString &url, const HttpHeaders &headers, int timeout_seconds)
        = 0;
};
