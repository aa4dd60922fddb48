#pragma once

#include "intelligence/scan_news.h"

#include <QString>

// The texts that announce the values new in a scan.
class ScanNewsReport
{
public:
    // "Nouveautés de ce scan :" then one section per kind, or
    // "Rien de nouveau depuis le scan précédent." when there is nothing new.
    static QString box_text(const ScanNewValues &news);
    // The console line; the empty text when there is nothing new.
    static QString console_line(const ScanNewValues &news);
};
