#pragma once

#include <QString>
#include <QStringList>

// True when `text` contains one of `needles` as a substring (case-sensitive: callers pass
// lower-cased text and lower-case needles).
bool contains_any(const QString &text, const QStringList &needles);
