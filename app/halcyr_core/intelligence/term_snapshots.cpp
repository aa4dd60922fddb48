#include "intelligence/term_snapshots.h"

#include "database/database_manager.h"
#include "database/sqlite_operation.h"

#include <algorithm>

QList<ScanSnapshot> TermSnapshots::of_query(const QString &query, qint64 limit) const
{
    QList<ScanSnapshot> snapshots = sqlite_operation::rows(
        m_db.connect(),
        QStringLiteral("SELECT created_at, query, total_urls, total_emails, total_phones,"
                       " total_addresses, high_priority, summary FROM scan_snapshots"
                       " WHERE query = ? ORDER BY id DESC LIMIT ?"),
        [](const SqliteStatement &row) {
            return ScanSnapshot {row.column_text(0), row.column_text(1), row.column_int(2),
                                 row.column_int(3),  row.column_int(4),  row.column_int(5),
                                 row.column_int(6),  row.column_text(7)};
        },
        query, limit);
    std::reverse(snapshots.begin(), snapshots.end());
    return snapshots;
}
