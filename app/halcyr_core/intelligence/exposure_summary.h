#pragma once

#include <QString>

// Exposure index of a search, with the counters behind it.
struct ExposureSummary
{
    int score = 0;
    QString level;
    QString stars;
    int high = 0;
    int important = 0;
    int social = 0;
    int rgpd = 0;
    int risk = 0;
    int domains = 0;
    int contacts = 0;
};
