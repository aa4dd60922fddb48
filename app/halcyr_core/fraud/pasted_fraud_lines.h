#pragma once

#include <QString>
#include <QStringList>

// The list pasted in the fraud tab: its size limits, and where each of its lines goes when
// the list is analysed (an import types its lines with FraudDetector::typed_line instead).
class PastedFraudLines
{
public:
    // Enough for long lists and long lines, and bounded so that the analysis and its table
    // stay within a few seconds and some tens of megabytes.
    static constexpr int MAX_CHARACTERS = 5'000'000;
    static constexpr int MAX_LINES = 100'000;

    // Throws std::length_error ("La liste collée est trop longue : 5 000 000 caractères au
    // plus.", French digit grouping) when `character_count` is over MAX_CHARACTERS. Lets a
    // caller check a document's size before copying its text out.
    static void check_character_count(qsizetype character_count);
    // Every line of `text` as it is, blank ones included. Throws std::length_error when the
    // text is over MAX_CHARACTERS, or ("La liste collée compte trop de lignes : 100 000
    // lignes au plus.") when more than MAX_LINES lines are not blank.
    static QStringList lines(const QString &text);

    // The values the pasted lines add to an analysis.
    struct Routed
    {
        QStringList emails;
        QStringList phones;
        QStringList domains;
    };
    // Each trimmed line that is not blank: an e-mail when it holds '@', else a phone when it
    // holds a decimal digit (of any script), else a domain: every "https://" and "http://"
    // removed, then cut at the first '/'.
    static Routed route(const QStringList &lines);
};
