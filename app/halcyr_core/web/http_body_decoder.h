#pragma once

#include <QByteArray>
#include <QString>

// Decodes a response body with the charset of its Content-Type header, else with the charset
// its HTML declares (byte-order mark or <meta>), else as UTF-8. Invalid sequences become
// U+FFFD; an unknown charset name counts as no charset.
QString decode_http_body(const QByteArray &body, const QByteArray &content_type);
