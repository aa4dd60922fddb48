#include "text/code_point_order.h"

#include <algorithm>

namespace {

// Moves the surrogates above U+E000..U+FFFF, so that comparing ranks of UTF-16 units gives
// code-point order.
char16_t code_point_rank(char16_t unit)
{
    if (unit < 0xD800)
        return unit;
    return unit >= 0xE000 ? char16_t(unit - 0x800) : char16_t(unit + 0x2000);
}

} // namespace

bool code_point_less(const QString &a, const QString &b)
{
    // Only the first differing unit decides, so the shared prefix is skipped as plain units.
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t *x = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *y = reinterpret_cast<const char16_t *>(b.constData());
    const auto [left, right] = std::mismatch(x, x + common, y);
    if (left == x + common)
        return a.size() < b.size();
    return code_point_rank(*left) < code_point_rank(*right);
}
