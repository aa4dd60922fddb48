#pragma once

#include <QMetaType>

// What one watch found changed since the one before.
struct WatchCounts
{
    // Pages that show a watched identifier and were not in its evidence before.
    int new_pages = 0;
    // Pages that show it again after being absent, and removed requests' pages shown again.
    int reappeared = 0;
    // Requests whose page a verification found removed.
    int removals_verified = 0;
    // Requests whose page a verification found still showing the identifier.
    int still_shown = 0;
    // Requests whose deadline passed since the last watch.
    int late_requests = 0;
};

Q_DECLARE_METATYPE(WatchCounts)
