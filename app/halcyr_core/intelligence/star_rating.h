#pragma once

#include <QList>
#include <QString>

// Five characters: `black` black stars followed by white stars.
QString star_rating(int black);

// One level of a score scale: its lowest score, its word and its number of black stars.
struct RatingBand
{
    int min_score;
    QString level;
    int stars;
};

// The first of `bands` (highest first, the last one starting at 0) that the score reaches;
// the last band for a score below every start.
const RatingBand &band_for(int score, const QList<RatingBand> &bands);
