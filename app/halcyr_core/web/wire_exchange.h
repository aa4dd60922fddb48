#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One request and its response as they went over the connection, for a web archive: the
// request's head as sent, the response's status line and header lines as received (CRLF
// ends kept, the empty line included) and its body as received, before any transfer or
// content coding is undone. Empty when the client does not capture them.
struct WireExchange
{
    QByteArray request_head;
    QByteArray response_head;
    QByteArray response_body;
    // The body went past the capture's cap and was cut there.
    bool body_truncated = false;
    // The address connected to, "" when unknown.
    QString remote_address;
    // When the response was received, UTC.
    QDateTime received;

    bool is_empty() const { return response_head.isEmpty(); }
};
