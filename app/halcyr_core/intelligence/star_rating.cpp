#include "intelligence/star_rating.h"

#include <algorithm>

QString star_rating(int black)
{
    constexpr int total = 5;
    const int filled = std::clamp(black, 0, total);
    return QString(filled, QChar(0x2605)) + QString(total - filled, QChar(0x2606));
}
