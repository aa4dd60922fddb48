#pragma once

#include <QString>

// Ascending Unicode code-point order. QString's own operator< compares UTF-16 units, which
// puts U+E000..U+FFFF after the supplementary planes; this one does not.
bool code_point_less(const QString &a, const QString &b);

// The same order as a function object, for the standard algorithms.
struct CodePointLess
{
    bool operator()(const QString &a, const QString &b) const { return code_point_less(a, b); }
};
