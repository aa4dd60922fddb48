#pragma once

#include "intelligence/domain_profile.h"

#include <QString>

// The detail text of a domain card: counts, flags, each stored list one value per line
// (the URLs cut to the first URL_LIMIT) and the notes; it ends with a line break.
class DomainCardText
{
public:
    static constexpr qsizetype URL_LIMIT = 30;

    // Throws JsonListError when a stored list is not a JSON array of strings.
    static QString text(const FullDomainProfile &profile);
};
