#pragma once

#include <QString>

// A site where the search term was seen: one page that shows it, and the address a removal
// request goes to (best_recipient of the e-mails collected for the site; empty when none).
struct EvidenceSite
{
    QString domain;
    QString page;
    QString recipient;
};
