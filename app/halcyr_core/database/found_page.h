#pragma once

#include <QString>

// An organic result a search-engine result page gave during a search's scan: the page it
// leads to, with the title and extract the engine showed, the engine and the query asked.
struct FoundPage
{
    QString url;
    QString domain; // contact_domain_from_url
    QString title;
    QString snippet;
    QString engine; // the engine's name
    QString query;
    QString first_seen; // a stored timestamp; empty until stored
};
