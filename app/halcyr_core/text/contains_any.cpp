/*
 * Substring search that stops at the first needle found; no needles gives false.
 */
#include "text/contains_any.h"

#include <algorithm>

bool contains_any(const QString &text, const QStringList &needles)
{
    return std::any_of(needles.cbegin(), needles.cend(),
                       [&text](const QString &needle) { return text.contains(needle); });
}
