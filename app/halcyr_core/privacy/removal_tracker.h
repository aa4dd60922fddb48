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
    // the request's notes.
    void record_verification(qint64 request_id, const RemovalVerification &verification);
    // Late requests (RemovalDeadline::is_late) whose page showed the term at its last check
    // (or when last seen, for a page no verification could read since).
    int late_still_shown(const QDate &today) const;
    // Of those, the pages no verification could read since they were seen.
    EvidenceCounts late_unverifiable(const QDate &today) const;

private:
    QStringList late_urls(const QDate &today) const;

    DatabaseManager &m_db;
};
