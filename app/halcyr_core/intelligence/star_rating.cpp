#include "intelligence/star_rating.h"

#include <algorithm>

QString star_rating(int black)
{
    constexpr int total = 5;
    const int filled = std::clamp(black, 0, total);
    return QString(filled, QChar(0x2605)) + QString(total - filled, QChar(0x2606));
}

const RatingBand &band_for(int score, const QList<RatingBand> &bands)
{
    for (const RatingBand &band : bands) {
        if (score >= band.min_score)
            return band;
    }
    return bands.last();
}
