#pragma once

#include "exposure/term_match.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// Every writing of a search term that counts as the term on a page, as one regular
// expression compiled once. By the term's kind:
// - "phone": the ten national digits or the +33 / 0033 / +33 (0) forms, grouped or not,
//   with spaces, dots or hyphens between digits, never touching another digit;
// - "email": the address, case-insensitive, not inside a longer address, also with [at],
//   (at), " at ", arobase for "@" and [dot], (dot), " dot ", " point " for ".";
// - "name" (two words or more): the words as typed or with the last one first, case and
//   accents folded, any white space or hyphens between them, whole words only;
// - "pseudo" (anything else): the term as one whole word, case-insensitive.
// A term whose pattern cannot be compiled (a very long name, say) is matched by its plain
// words instead: case-folded, in order, white space or hyphens between them, whole words;
// its pattern() is then empty. An instance is immutable once built; find() may run on
// several threads at once.
class TermForms
{
public:
    // Classified as the search classifies the term.
    explicit TermForms(const QString &term);

    const QString &term() const { return m_term; }
    // "phone", "email", "name" or "pseudo"; "pseudo" with an empty pattern when the trimmed
    // term is empty (then nothing ever matches).
    const QString &kind() const { return m_kind; }
    const QRegularExpression &pattern() const { return m_pattern; }

    // The first match in `text`.
    std::optional<TermMatch> find(const QString &text) const;
    // The first match in the page's text, or else in its title (`in_title` set).
    std::optional<TermMatch> find_on_page(const QString &text, const QString &title) const;

private:
    std::optional<TermMatch> find_plain(const QString &text) const;

    QString m_term;
    QString m_kind;
    QRegularExpression m_pattern;
    bool m_empty = false;
    // The term's words, when its pattern could not be compiled.
    QStringList m_plain_words;
};
