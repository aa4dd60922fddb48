#include "web/http_body_decoder.h"

#include <QList>
#include <QStringDecoder>

namespace {

QByteArray charset_parameter(const QByteArray &content_type)
{
    const QList<QByteArray> parts = content_type.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2).trimmed();
        return value;
    }
    return {};
}

// Stateless: an incomplete sequence at the end of the body becomes U+FFFD instead of
// waiting for more input.
QStringDecoder decoder_named(const char *name)
{
    return QStringDecoder(name, QStringConverter::Flag::Stateless);
}

} // namespace

QString decode_http_body(const QByteArray &body, const QByteArray &content_type)
{
    const QByteArray charset = charset_parameter(content_type);
    if (!charset.isEmpty()) {
        QStringDecoder decoder = decoder_named(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    const QStringDecoder declared = QStringDecoder::decoderForHtml(body);
    QStringDecoder decoder = decoder_named(declared.isValid() ? declared.name() : "UTF-8");
    return decoder.decode(body);
}
