#include "text/format_characters.h"

namespace {

// The soft hyphen is the only format character below U+0600.
constexpr char16_t SOFT_HYPHEN = 0x00AD;
constexpr char16_t FIRST_OTHER_FORMAT_CHARACTER = 0x0600;

// The code point at `i` and the number of UTF-16 units it takes.
char32_t code_point_at(const QString &text, qsizetype i, qsizetype &units)
{
    const QChar unit = text[i];
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(unit, text[i + 1]);
    }
    units = 1;
    return unit.unicode();
}

bool is_format_at(const QString &text, qsizetype i, qsizetype &units)
{
    units = 1;
    const char16_t unit = text[i].unicode();
    if (unit < FIRST_OTHER_FORMAT_CHARACTER)
        return unit == SOFT_HYPHEN;
    return QChar::category(code_point_at(text, i, units)) == QChar::Other_Format;
}

} // namespace

QString without_format_characters(const QString &text)
{
    // Most texts have none: they are given back without a copy.
    qsizetype first = 0;
    qsizetype units = 1;
    while (first < text.size() && !is_format_at(text, first, units))
        first += units;
    if (first == text.size())
        return text;

    QString kept;
    kept.reserve(text.size());
    kept.append(QStringView(text).left(first));
    for (qsizetype i = first; i < text.size(); i += units) {
        if (!is_format_at(text, i, units))
            kept.append(QStringView(text).mid(i, units));
    }
    return kept;
}
