#pragma once

#include <QString>

// Five characters: `black` black stars followed by white stars.
QString star_rating(int black);
