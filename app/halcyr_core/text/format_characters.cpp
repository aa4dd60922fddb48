/*
 * Copies the text code point by code point, because a character above U+FFFF shows its category
 * only when both surrogates are read together.
 */
#include "text/format_characters.h"

QString without_format_characters(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        const bool pair
            = unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(unit, text[i + 1]) : unit.unicode();
        if (QChar::category(code) != QChar::Other_Format) {
            kept.append(unit);
            if (pair)
                kept.append(text[i + 1]);
        }
        // The low surrogate was kept or dropped with its high one.
        if (pair)
            ++i;
    }
    return kept;
}
