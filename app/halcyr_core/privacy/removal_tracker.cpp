#include "privacy/removal_tracker.h"

#include "exposure/evidence_store.h"
#include "privacy/open_request.h"
#include "privacy/removal_deadline.h"
#include "privacy/removal_status.h"

#include <algorithm>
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

QList<qint64> RemovalTracker::record_verification(qint64 request_id,
                                                  const RemovalVerification &verification)
{
    EvidenceStore evidence(m_db);
    verification.apply_to(evidence);
    if (verification.resolves_request())
        m_db.update_removal_status(request_id, RemovalStatus::REMOVED);
    m_db.append_removal_note(request_id, verification.note());
    if (verification.kind() != RemovalVerification::Kind::StillThere)
        return {};
    return note_reappearance(verification.url(), verification.day());
}

QList<qint64> RemovalTracker::record_reread(const RemovalVerification &verification)
{
    EvidenceStore evidence(m_db);
    verification.apply_to(evidence);
    if (verification.kind() != RemovalVerification::Kind::StillThere)
        return {};
    return note_reappearance(verification.url(), verification.day());
}

QList<qint64> RemovalTracker::note_reappearance(const QString &url, const QDate &today)
{
    const QString page = url.trimmed();
    if (page.isEmpty())
        return {};
    const QString format = QStringLiteral("dd/MM/yyyy");
    QList<qint64> noted;
    for (const RemovalRequestRow &row : all_requests()) {
        if (row.status != RemovalStatus::REMOVED || row.url.trimmed() != page)
            continue;
        // The day it was marked removed tells one return from the next.
        const QString marked
            = QStringLiteral("(demande n° %1 marquée supprimée le %2).")
                  .arg(row.id)
                  .arg(RemovalDeadline::stamp_date(row.resolved_at).toString(format));
        if (row.notes.contains(marked))
            continue;
        m_db.append_removal_note(row.id,
                                 QStringLiteral("⚠ Votre identifiant est réapparu sur %1 le %2 %3")
                                     .arg(page, today.toString(format), marked));
        noted.append(row.id);
    }
    return noted;
}

QList<qint64> RemovalTracker::deadlines_passed_between(const QDate &since, const QDate &today) const
{
    QList<qint64> passed;
    for (const RemovalRequestRow &row : all_requests()) {
        if (RemovalDeadline::is_late(row, today)
            && !(since.isValid() && RemovalDeadline::is_late(row, since)))
            passed.append(row.id);
    }
    return passed;
}

QStringList RemovalTracker::late_urls(const QDate &today) const
{
    QStringList urls;
    for (const RemovalRequestRow &row : all_requests()) {
        if (RemovalDeadline::is_late(row, today))
            urls.append(row.url);
    }
    return urls;
}

int RemovalTracker::late_still_shown(const QDate &today) const
{
    const QStringList late = late_urls(today);
    const QStringList shown = EvidenceStore(m_db).present_urls(late);
    return int(std::count_if(late.cbegin(), late.cend(),
                             [&shown](const QString &url) { return shown.contains(url); }));
}

EvidenceCounts RemovalTracker::late_unverifiable(const QDate &today) const
{
    return EvidenceStore(m_db).unverifiable_counts(late_urls(today));
}
