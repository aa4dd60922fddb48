#pragma once

#include "exposure/term_match.h"

#include <QString>

// The words around a match, as stored with the evidence and quoted in letters: plain text,
// every white-space run collapsed to one space, about SIDE characters (counted after the
// collapse) on either side of the match. A side is cut at a word boundary: the word that the
// limit falls in is left out, unless it is the only word of that side within the limit
// (then it is cut at the limit). The snippet carries no ellipsis: the texts that show it
// mark the cuts.
struct EvidenceSnippet
{
    static constexpr qsizetype SIDE = 100;

    // `text` is the text the match was found in (match.position, match.length).
    static QString around(const QString &text, const TermMatch &match);
};
