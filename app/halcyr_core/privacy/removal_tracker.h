#pragma once

#include "database/database_manager.h"
#include "database/removal_request_row.h"
#include "exposure/evidence_counts.h"
#include "privacy/removal_verification.h"

#include <QDate>

#include <QList>
#include <QString>
#include <QStringList>

// A removal request about to be saved.
struct RemovalRequestDraft
{
    QString url;
    QString email;
    QString site;
    QString data;
    QString subject;
    QString text;
};

// The outcome of a save: the new request's number, or the number of the open request for
// the same recipient and URL that was kept instead (`created` false).
struct SavedRequest
{
    qint64 id = 0;
    bool created = false;
};

// Saves removal requests without duplicates and lists every tracked request. Database
// failures go to the caller.
class RemovalTracker
{
public:
    explicit RemovalTracker(DatabaseManager &db);

    // Every stored request, newest first, without the listing's default cap.
    QList<RemovalRequestRow> all_requests() const;
    SavedRequest save(const RemovalRequestDraft &draft);

    // Applies a verification of the request's page: the request "supprimée" when it
    // resolves it, the evidence of the page as the verification says, and its note added to
    // the request's notes. A page that still shows the identifier then goes to
    // note_reappearance, whose answer is returned.
    QList<qint64> record_verification(qint64 request_id, const RemovalVerification &verification);
    // Applies a re-read of an evidence page, of no request in particular: its evidence as
    // the verification says, then, when the page still shows the identifier,
    // note_reappearance, whose answer is returned.
    QList<qint64> record_reread(const RemovalVerification &verification);
    // The page of `url` was seen showing the identifier on `today`: each request
    // "supprimée" for that URL gets the note "⚠ Votre identifiant est réapparu sur {url} le
    // {today} (demande n° {id} marquée supprimée le {resolved_at's day}).", once per day it
    // was marked "supprimée" (a later sighting of the same return adds nothing). Returns the
    // requests noted now, newest first.
    QList<qint64> note_reappearance(const QString &url, const QDate &today);
    // The open requests ("envoyée" or "relancée") late on `today` and not yet late on
    // `since` (RemovalDeadline::is_late): those whose deadline passed since then, newest
    // first. An invalid `since` gives every late request.
    QList<qint64> deadlines_passed_between(const QDate &since, const QDate &today) const;
    // Late requests (RemovalDeadline::is_late) whose page showed the term at its last check
    // (or when last seen, for a page no verification could read since).
    int late_still_shown(const QDate &today) const;
    // Of those, the pages no verification could read since they were seen.
    EvidenceCounts late_unverifiable(const QDate &today) const;

private:
    QStringList late_urls(const QDate &today) const;

    DatabaseManager &m_db;
};
