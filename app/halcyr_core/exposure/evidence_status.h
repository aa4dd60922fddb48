#pragma once

#include <QString>

// The states of a page in the evidence, as stored. "réapparue" is a page read showing the
// term after a read without it; it stays so until a read without it again.
struct EvidenceStatus
{
    static inline const QString PRESENT = QStringLiteral("présente");
    static inline const QString REAPPEARED = QStringLiteral("réapparue");
    static inline const QString ABSENT = QStringLiteral("absente");
    static inline const QString UNREACHABLE = QStringLiteral("injoignable");

    // Whether the page showed the term at its last read.
    static bool shows_term(const QString &status)
    {
        return status == PRESENT || status == REAPPEARED;
    }
};
