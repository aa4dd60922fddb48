#include "exposure/term_forms.h"

#include "search/query_builder.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

// What may stand between two digits of a phone number, or between the words of a name.
const QString DIGIT_GAP = QStringLiteral("[\\s\\x{A0}\\x{202F}.\\-]{0,3}");
const QString WORD_GAP = QStringLiteral("[\\s\\x{A0}\\x{202F}\\-\\x{2010}\\x{2011}]+");
const QRegularExpression PLAIN_SEPARATORS(QStringLiteral("[\\s\\-\\x{2010}\\x{2011}]+"));

// The ten national digits of the number the term holds ("0612345678"), from its
// international form when it is written so.
QString national_digits(const QString &term)
{
    const QString written = QueryBuilder::PHONE_RE.match(term).captured(0);
    QString digits;
    for (const QChar c : written) {
        if (c.isDigit())
            digits += c;
    }
    if (digits.startsWith(QLatin1String("0033")))
        return QLatin1Char('0') + digits.mid(4);
    if (written.startsWith(QLatin1Char('+')))
        return QLatin1Char('0') + digits.mid(2);
    return digits;
}

QString phone_pattern(const QString &term)
{
    const QString national = national_digits(term);
    QStringList rest;
    for (const QChar digit : national.mid(1))
        rest << QString(digit);
    const QString gap = DIGIT_GAP;
    // "0…", "+33 …", "0033 …", "+33 (0)…" and the frequent "+33 0…".
    const QString trunk_zero
        = QStringLiteral("(?:\\(") + gap + QLatin1Char('0') + gap + QStringLiteral("\\)|0)");
    return QStringLiteral("(?<![\\d+])(?:0|(?:\\+|00)33") + gap + QStringLiteral("(?:") + trunk_zero
        + gap + QStringLiteral(")?)") + rest.join(gap) + QStringLiteral("(?!\\d)");
}

QString email_pattern(const QString &address)
{
    static const QString at = QStringLiteral(
        "(?:\\s*@\\s*|\\s*(?:\\[\\s*at\\s*\\]|\\(\\s*at\\s*\\)|arobase)\\s*|\\s+at\\s+)");
    static const QString dot = QStringLiteral(
        "(?:\\.|\\s*(?:\\[\\s*(?:dot|point)\\s*\\]|\\(\\s*(?:dot|point)\\s*\\))\\s*"
        "|\\s+(?:dot|point)\\s+)");
    QString body;
    for (const QChar c : address) {
        if (c == QLatin1Char('@'))
            body += at;
        else if (c == QLatin1Char('.'))
            body += dot;
        else
            body += QRegularExpression::escape(QString(c));
    }
    // A " point " followed by a word is ordinary French prose, so only the written dot and
    // its bracketed disguises can carry the address on to a longer domain.
    return QStringLiteral("(?<![A-Za-z0-9._%+\\-])") + body
        + QStringLiteral("(?![A-Za-z0-9_\\-]|(?:\\.|\\[dot\\]|\\(dot\\))[A-Za-z0-9])");
}

QString folded(const QString &word)
{
    QString base;
    for (const QChar c : word.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            base += c.toLower();
    }
    return base;
}

// For each unaccented lower-case letter, the accented letters of the Latin blocks that fold
// to it, in both cases.
const QHash<QChar, QString> &accented_letters()
{
    static const QHash<QChar, QString> table = [] {
        QHash<QChar, QString> letters;
        for (char16_t code = 0x00C0; code <= 0x024F; ++code) {
            const QString letter(QChar {code});
            const QString base = folded(letter);
            if (base.size() == 1 && base != letter.toLower() && base[0].isLetter())
                letters[base[0]] += letter;
        }
        return letters;
    }();
    return table;
}

QString folded_word_pattern(const QString &word)
{
    QString pattern;
    // By code point, so that a character outside the BMP is escaped whole.
    for (const char32_t point : folded(word).toUcs4()) {
        const QString character = QString::fromUcs4(&point, 1);
        const QString accented
            = character.size() == 1 ? accented_letters().value(character[0]) : QString();
        if (accented.isEmpty())
            pattern += QRegularExpression::escape(character);
        else
            pattern
                += QLatin1Char('[') + character + character.toUpper() + accented + QLatin1Char(']');
        pattern += QStringLiteral("\\p{Mn}*");
    }
    return pattern;
}

QString name_pattern(const QStringList &words)
{
    QStringList typed;
    for (const QString &word : words)
        typed << folded_word_pattern(word);
    QStringList last_first = typed;
    last_first.prepend(last_first.takeLast());
    return QStringLiteral("(?<![\\p{L}\\p{N}])(?:") + typed.join(WORD_GAP) + QLatin1Char('|')
        + last_first.join(WORD_GAP) + QStringLiteral(")(?![\\p{L}\\p{N}\\p{Mn}])");
}

QString word_pattern(const QString &word)
{
    return QStringLiteral("(?<![\\p{L}\\p{N}_])") + QRegularExpression::escape(word)
        + QStringLiteral("(?![\\p{L}\\p{N}_])");
}

} // namespace

TermForms::TermForms(const QString &term) : m_term(term.trimmed())
{
    const QString classified = QueryBuilder().classify_input(m_term);
    QString pattern;
    if (classified == QLatin1String("phone")) {
        m_kind = QStringLiteral("phone");
        pattern = phone_pattern(m_term);
    } else if (classified == QLatin1String("email")) {
        m_kind = QStringLiteral("email");
        pattern = email_pattern(QueryBuilder::EMAIL_RE.match(m_term).captured(0));
    } else {
        static const QRegularExpression separators(QStringLiteral("[\\s\\-]+"));
        const QStringList words = m_term.split(separators, Qt::SkipEmptyParts);
        m_kind = words.size() >= 2 ? QStringLiteral("name") : QStringLiteral("pseudo");
        m_empty = words.isEmpty();
        pattern = words.size() >= 2 ? name_pattern(words) : word_pattern(m_term);
    }
    m_pattern = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    // A pattern too large for the engine is never matched (Qt would print it, and with it
    // the person's data): the plain words stand in.
    if (!m_pattern.isValid()) {
        m_pattern = QRegularExpression();
        m_plain_words = m_term.split(PLAIN_SEPARATORS, Qt::SkipEmptyParts);
        return;
    }
    // Compiles (and JIT-compiles) now, so that matching threads share a finished pattern.
    m_pattern.optimize();
}

std::optional<TermMatch> TermForms::find(const QString &text) const
{
    if (m_empty)
        return std::nullopt;
    if (!m_plain_words.isEmpty())
        return find_plain(text);
    const QRegularExpressionMatch match = m_pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return TermMatch {match.captured(0).simplified(), match.capturedStart(0),
                      match.capturedLength(0), false};
}

std::optional<TermMatch> TermForms::find_plain(const QString &text) const
{
    const auto is_word_character = [&text](qsizetype i) {
        return i >= 0 && i < text.size() && (text[i].isLetterOrNumber() || text[i].isMark());
    };
    const auto is_gap = [](QChar c) {
        return c.isSpace() || c == QLatin1Char('-') || c == QChar(0x2010) || c == QChar(0x2011);
    };
    const QString &first = m_plain_words.first();
    for (qsizetype start = text.indexOf(first, 0, Qt::CaseInsensitive); start >= 0;
         start = text.indexOf(first, start + 1, Qt::CaseInsensitive)) {
        if (is_word_character(start - 1))
            continue;
        qsizetype end = start + first.size();
        bool whole = true;
        for (qsizetype w = 1; whole && w < m_plain_words.size(); ++w) {
            const qsizetype gap = end;
            while (end < text.size() && is_gap(text[end]))
                ++end;
            whole = end > gap
                && QStringView(text).mid(end).startsWith(m_plain_words[w], Qt::CaseInsensitive);
            end += m_plain_words[w].size();
        }
        if (whole && !is_word_character(end))
            return TermMatch {text.mid(start, end - start).simplified(), start, end - start, false};
    }
    return std::nullopt;
}

std::optional<TermMatch> TermForms::find_on_page(const QString &text, const QString &title) const
{
    if (auto match = find(text))
        return match;
    auto match = find(title);
    if (match)
        match->in_title = true;
    return match;
}
