#pragma once

#include <QString>

// A result row scored and explained by the scoring engine.
struct RankedResult
{
    QString domain;
    QString url;
    QString title;
    int score = 0;
    QString level;
    QString stars;
    QString reasons;
    // A found page where the term was seen (FoundPageRanking).
    bool evidence = false;
};
