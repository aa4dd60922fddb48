#pragma once

#include "watch/watch_counts.h"

#include <QString>

// The notification text of a watch: one sentence per count that is not zero (new pages,
// pages shown again, verified removals, late requests), joined by a space; empty when the
// watch found none of these.
QString watch_notice_text(const WatchCounts &counts);
