#include "exposure/evidence_snippet.h"

#include <algorithm>

namespace {

// Collapses white-space runs to one space, keeping one space at either edge when the piece
// has white space there (so that the pieces join with their own spacing).
QString collapsed(const QString &piece)
{
    QString text = piece.simplified();
    if (text.isEmpty())
        return piece.isEmpty() ? QString() : QStringLiteral(" ");
    if (piece.front().isSpace())
        text.prepend(QLatin1Char(' '));
    if (piece.back().isSpace())
        text.append(QLatin1Char(' '));
    return text;
}

// The last `limit` characters of `before`, starting at a word.
QString left_side(const QString &before, qsizetype limit)
{
    if (before.size() <= limit)
        return before;
    const QString side = before.right(limit);
    // The first character kept starts a word when the one left out before it is a space.
    if (before[before.size() - limit - 1] == QLatin1Char(' '))
        return side;
    const QString words = side.mid(side.indexOf(QLatin1Char(' ')) + 1);
    return words.trimmed().isEmpty() ? side : words;
}

// The first `limit` characters of `after`, ending at a word.
QString right_side(const QString &after, qsizetype limit)
{
    if (after.size() <= limit)
        return after;
    const QString side = after.left(limit);
    if (after[limit] == QLatin1Char(' '))
        return side;
    const QString words = side.left(std::max<qsizetype>(0, side.lastIndexOf(QLatin1Char(' '))));
    return words.trimmed().isEmpty() ? side : words;
}

} // namespace

QString EvidenceSnippet::around(const QString &text, const TermMatch &match)
{
    // White space counts for one character at most once collapsed, so SIDE characters of
    // collapsed text never need more than a few times SIDE of the original; runs of white
    // space longer than that only shorten the side.
    constexpr qsizetype reach = 8 * SIDE;
    const qsizetype start = std::max<qsizetype>(0, match.position - reach);
    const qsizetype end = std::min(text.size(), match.position + match.length + reach);
    const QString before = collapsed(text.mid(start, match.position - start));
    const QString found = text.mid(match.position, match.length).simplified();
    const QString after
        = collapsed(text.mid(match.position + match.length, end - match.position - match.length));
    return (left_side(before, SIDE) + found + right_side(after, SIDE)).trimmed();
}
