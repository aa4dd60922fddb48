#include "privacy/removal_tracker.h"

#include "privacy/open_request.h"

#include <limits>

RemovalTracker::RemovalTracker(DatabaseManager &db) : m_db(db) { }

QList<RemovalRequestRow> RemovalTracker::all_requests() const
{
    return m_db.list_removal_requests(std::numeric_limits<qint64>::max());
}

SavedRequest RemovalTracker::save(const RemovalRequestDraft &draft)
{
    if (const auto open = find_open_request(all_requests(), draft.email, draft.url))
        return {open->id, false};
    m_db.save_removal_request(draft.url, draft.email, draft.site, draft.data, draft.subject,
                              draft.text);
    // The insert returns no id; on the single GUI thread the newest row is the one just
    // written.
    const QList<RemovalRequestRow> newest = m_db.list_removal_requests(1);
    return {newest.isEmpty() ? 0 : newest.first().id, true};
}
