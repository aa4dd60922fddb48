#pragma once

#include <QString>

// The states of a page in the evidence, as stored.
struct EvidenceStatus
{
    static inline const QString PRESENT = QStringLiteral("présente");
    static inline const QString ABSENT = QStringLiteral("absente");
    static inline const QString UNREACHABLE = QStringLiteral("injoignable");
};
