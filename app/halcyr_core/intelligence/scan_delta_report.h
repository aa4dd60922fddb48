#pragma once

#include "intelligence/entity_record.h"
#include "intelligence/scan_delta.h"

#include <QList>
#include <QString>
#include <QStringList>

class EntityMemory;

// The delta row saved at the end of a scan, and the history text of the saved rows.
class ScanDeltaReport
{
public:
    // "Snapshot Memory 2.0 : {'address': 1, 'email': 2}", the kinds in the given order.
    static QString snapshot_text(const QList<EntityTypeCount> &counts);
    // Distinct non-empty domains (MemoryStore::domain_from_url) of the URLs.
    static qint64 domain_count(const QStringList &urls);
    // Saves one delta row of the scan of `query`: the three counts as given, the domain
    // count of `urls` and the snapshot text of the memory's current counts. Database
    // failures (SqliteError) go to the caller.
    static void save(EntityMemory &memory, const QString &query, qint64 emails, qint64 phones,
                     qint64 addresses, const QStringList &urls);
    // Per row, newest first as listed: "{created_at as dd/MM/yyyy HH:mm} — {query}", the counts
    // line, the report and an empty line; "Aucune nouveauté enregistrée." when there is no row.
    static QString history_text(const QList<ScanDelta> &deltas);
};
