#pragma once

#include "intelligence/entity_record.h"
#include "intelligence/memory_store.h"
#include "intelligence/scan_delta.h"

#include <QList>
#include <QString>
#include <QStringList>

// Remembers every contact value found by the scans, keyed by (kind, value): first and
// last sighting, number of sightings, domains and URLs where it was seen. Also keeps one
// delta row per finished scan. Database failures (SqliteError) go to the caller.
class EntityMemory : public MemoryStore
{
public:
    // Creates the two tables if missing.
    explicit EntityMemory(DatabaseManager &database);

    void ensure_tables();

    // Records one sighting of the trimmed value; the domain defaults to the URL's. True
    // when the value was new. A blank value writes nothing and gives false.
    bool remember(const QString &entity_type, const QString &entity_value,
                  const QString &url = QString(), const QString &domain = QString());
    // Rows per kind, in ascending order of the kind.
    QList<EntityTypeCount> snapshot_counts() const;
    // Latest last_seen first, then most sightings.
    QList<EntityRecord> list_entities(qint64 limit = 500) const;

    void save_delta(const QString &query, qint64 new_emails, qint64 new_phones,
                    qint64 new_addresses, qint64 new_domains, const QString &report);
    // Newest first.
    QList<ScanDelta> list_deltas(qint64 limit = 50) const;
};
