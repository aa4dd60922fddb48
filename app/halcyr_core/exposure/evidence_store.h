#pragma once

#include "exposure/evidence_counts.h"
#include "exposure/evidence_row.h"
#include "exposure/found_evidence.h"

#include <QList>
#include <QString>
#include <QStringList>

class DatabaseManager;

// The pages where a search term was seen, in the database's exposure_evidence table (one row
// per term and URL, never deleted). Each operation is one connection and one commit; an
// operation on a row that does not exist changes nothing. SqliteError goes to the caller.
class EvidenceStore
{
public:
    explicit EvidenceStore(DatabaseManager &database) : m_db(database) { }

    // A new page is stored with first_seen, last_seen and last_checked now; a page already
    // stored for the term gets the new matched_text, snippet and page_title, last_seen and
    // last_checked now, the status "présente" ("réapparue" when it was "absente" or
    // already "réapparue") and the new seen_in (its first_seen, domain and kind stay),
    // unless only an engine's extract showed it and the row holds what the page itself
    // showed, which is then left as it is.
    void record_found(const FoundEvidence &evidence);
    // The page of the term no longer shows it: "absente", last_checked now.
    void mark_absent(const QString &query, const QString &url);
    // The same for each of the URLs (those without a row of the term are skipped), in one
    // operation: the pages a scan read without finding the term.
    void mark_absent(const QString &query, const QStringList &urls);
    // The page of the term could not be read again: "injoignable", last_checked now, when it
    // was "présente" or "réapparue" (or already "injoignable"); an "absente" page stays so.
    void mark_unreachable(const QString &query, const QString &url);
    // Every term's row of the URL: "absente", last_checked now (a verified removal).
    void mark_url_absent(const QString &url);
    // Every term's row of the URL, read showing the term: last_checked now, and "réapparue"
    // where it was "absente" (the others keep their status).
    void mark_url_shown(const QString &url);
    // Every term's row of the URL: `record` becomes its latest archived record, and its first
    // one when it had none.
    void record_archived(const QString &url, const ArchivedRecord &record);
    // Every term's row of the URL whose first or latest record is `record` (by file and
    // offset): its timestamp, or why it has none.
    void record_stamp(const QString &url, const ArchivedRecord &record);

    // The term's rows, last seen first (then the newest row first).
    QList<EvidenceRow> list(const QString &query) const;
    // Every term's row of the URL, oldest first.
    QList<EvidenceRow> of_url(const QString &url) const;
    // The term's pages whose status is "présente", "réapparue" or "injoignable" (last seen
    // showing it), their distinct domains, and how many of them are "injoignable" with the
    // latest last_seen among those.
    EvidenceCounts present_counts(const QString &query) const;
    // The URLs among `urls` that have at least one row "présente", "réapparue" or
    // "injoignable", in the order given.
    QStringList present_urls(const QStringList &urls) const;
    // The URLs among `urls` shown only by "injoignable" rows: their number (`pages` and
    // `unverifiable`) and the latest last_seen among them; `sites` is not counted.
    EvidenceCounts unverifiable_counts(const QStringList &urls) const;

private:
    void set_status(const QString &sql, const QString &status, const QString &key,
                    const QString &url);

    DatabaseManager &m_db;
};
