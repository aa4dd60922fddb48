#include "database/json_string_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <optional>

namespace {

// Written as itself: neither escaped nor a surrogate.
bool is_plain(char16_t unit)
{
    return unit >= 0x20 && unit != u'"' && unit != u'\\' && (unit < 0xD800 || unit >= 0xE000);
}

void append_json_string(QString &out, const QString &value)
{
    static const char HEX[] = "0123456789abcdef";
    out += u'"';
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Plain characters are copied a run at a time: stored lists hold megabytes of them.
        qsizetype end = i;
        while (end < value.size() && is_plain(value[end].unicode()))
            ++end;
        if (end > i) {
            out += QStringView(value).mid(i, end - i);
            i = end - 1;
            continue;
        }
        const QChar ch = value[i];
        const char16_t unit = ch.unicode();
        // A surrogate without its partner has no UTF-8 form: written as is, it would come
        // back as another character once the text is stored.
        bool paired = true;
        if (ch.isHighSurrogate())
            paired = i + 1 < value.size() && value[i + 1].isLowSurrogate();
        else if (ch.isLowSurrogate())
            paired = i > 0 && value[i - 1].isHighSurrogate();
        if (!paired) {
            out += QLatin1String("\\u");
            for (const int shift : {12, 8, 4, 0})
                out += QLatin1Char(HEX[(unit >> shift) & 0xf]);
            continue;
        }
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

// QJsonDocument lets through two things that JSON forbids inside strings: raw control
// characters and unknown escapes ("\x"). Returns the reason when `text` holds either.
std::optional<QString> string_syntax_error(const QString &text)
{
    bool in_string = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!in_string) {
            in_string = c == u'"';
            continue;
        }
        if (c == u'"') {
            in_string = false;
        } else if (c < 0x20) {
            return QStringLiteral("caractère de contrôle dans un texte");
        } else if (c == u'\\') {
            const char16_t escaped = i + 1 < text.size() ? text.at(i + 1).unicode() : u'\0';
            if (escaped == u'u') {
                for (qsizetype h = i + 2; h < i + 6; ++h) {
                    if (h >= text.size()
                        || !QStringView(u"0123456789abcdefABCDEF").contains(text.at(h)))
                        return QStringLiteral("échappement \\u invalide");
                }
                i += 5;
            } else if (QStringView(u"\"\\/bfnrt").contains(escaped)) {
                ++i;
            } else {
                return QStringLiteral("échappement invalide");
            }
        }
    }
    return std::nullopt;
}

// The JSON array in `text`, or no value with the reason it is not one.
std::optional<QJsonArray> read_array(const QString &text, QString *reason)
{
    if (const std::optional<QString> syntax = string_syntax_error(text)) {
        *reason = *syntax;
        return std::nullopt;
    }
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

QString dump_string_list(const QStringList &values)
{
    QStringList items;
    for (const QString &value : values) {
        if (!value.isEmpty())
            items.append(value);
    }
    // A list read back from the store is already in order and only gains a few values at
    // its end: that tail alone is sorted, then merged in.
    const auto tail = std::is_sorted_until(items.begin(), items.end(), CodePointLess());
    std::sort(tail, items.end(), CodePointLess());
    std::inplace_merge(items.begin(), tail, items.end(), CodePointLess());
    items.erase(std::unique(items.begin(), items.end()), items.end());

    qsizetype plain_size = 2;
    for (const QString &item : std::as_const(items))
        plain_size += item.size() + 4;
    QString out;
    out.reserve(plain_size);
    out += u'[';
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
