#pragma once

#include "intelligence/scan_snapshot.h"

#include <QList>
#include <QString>

class DatabaseManager;

// Reads the scan snapshots that the domain memory saved for one search term, for the
// exposure chart. Needs the scan_snapshots table (DomainMemory creates it); SqliteError goes
// to the caller.
class TermSnapshots
{
public:
    explicit TermSnapshots(DatabaseManager &database) : m_db(database) { }

    // The latest `limit` snapshots of exactly `query`, oldest first.
    QList<ScanSnapshot> of_query(const QString &query, qint64 limit = 200) const;

private:
    DatabaseManager &m_db;
};
