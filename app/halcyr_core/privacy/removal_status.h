#pragma once

#include <QString>

// The status words of a removal request, as stored.
struct RemovalStatus
{
    static inline const QString PREPARED = QStringLiteral("préparée");
    static inline const QString SENT = QStringLiteral("envoyée");
    static inline const QString FOLLOWED_UP = QStringLiteral("relancée");
    static inline const QString REMOVED = QStringLiteral("supprimée");
    static inline const QString REFUSED = QStringLiteral("refusée");
};
