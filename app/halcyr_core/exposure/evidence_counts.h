#pragma once

// Pages that show the term, and the distinct sites they are on.
struct EvidenceCounts
{
    int pages = 0;
    int sites = 0;

    bool operator==(const EvidenceCounts &) const = default;
};
