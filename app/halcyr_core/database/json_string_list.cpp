#include "database/json_string_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <optional>

namespace {

// Moves the surrogates above U+E000..U+FFFF so that comparing UTF-16 units gives
// code-point order.
char16_t code_point_rank(char16_t unit)
{
    if (unit < 0xD800)
        return unit;
    return unit >= 0xE000 ? char16_t(unit - 0x800) : char16_t(unit + 0x2000);
}

void append_json_string(QString &out, const QString &value)
{
    static const char HEX[] = "0123456789abcdef";
    out += u'"';
    for (const QChar ch : value) {
        const char16_t unit = ch.unicode();
        switch (unit) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (unit < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(HEX[unit >> 4]);
                out += QLatin1Char(HEX[unit & 0xf]);
            } else {
                out += ch;
            }
        }
    }
    out += u'"';
}

// The JSON array in `text`, or no value with the reason it is not one.
std::optional<QJsonArray> read_array(const QString &text, QString *reason)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = error.errorString();
        return std::nullopt;
    }
    if (!document.isArray()) {
        *reason = QStringLiteral("ce n'est pas une liste");
        return std::nullopt;
    }
    return document.array();
}

} // namespace

bool code_point_less(const QString &a, const QString &b)
{
    return std::lexicographical_compare(
            a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](QChar x, QChar y) {
                return code_point_rank(x.unicode()) < code_point_rank(y.unicode());
            });
}

QString dump_string_list(const QStringList &values)
{
    QStringList items;
    for (const QString &value : values) {
        if (!value.isEmpty())
            items.append(value);
    }
    std::sort(items.begin(), items.end(), code_point_less);
    items.erase(std::unique(items.begin(), items.end()), items.end());

    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += QLatin1String(", ");
        append_json_string(out, items[i]);
    }
    out += u']';
    return out;
}

QStringList load_string_list(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString reason;
    const std::optional<QJsonArray> array = read_array(text, &reason);
    if (!array)
        return {};
    QStringList items;
    for (const QJsonValue &item : *array) {
        if (item.isString())
            items.append(item.toString());
    }
    return items;
}

QStringList parse_string_list(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString reason;
    const std::optional<QJsonArray> array = read_array(text, &reason);
    if (!array)
        throw JsonListError(QStringLiteral("liste JSON illisible : %1").arg(reason).toStdString());
    QStringList items;
    for (const QJsonValue &item : *array) {
        if (!item.isString())
            throw JsonListError("liste JSON illisible : élément non textuel");
        items.append(item.toString());
    }
    return items;
}
