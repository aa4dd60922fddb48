#pragma once

#include <QString>

// Pages that show the term, and the distinct sites they are on. A page that a verification
// could not read since it was seen ("injoignable") still counts, where it was last seen;
// `unverifiable` says how many of the pages are such, and `unverifiable_seen` the latest
// stored last_seen among them.
struct EvidenceCounts
{
    int pages = 0;
    int sites = 0;
    int unverifiable = 0;
    QString unverifiable_seen = {};

    bool operator==(const EvidenceCounts &) const = default;
};
