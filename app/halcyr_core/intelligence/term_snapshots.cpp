#include "intelligence/term_snapshots.h"

#include "database/database_manager.h"

#include <algorithm>

QList<ScanSnapshot> TermSnapshots::of_query(const QString &query, qint64 limit) const
{
    SqliteConnection connection = m_db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement select = connection.prepare(
        QStringLiteral("SELECT created_at, query, total_urls, total_emails, total_phones,"
                       " total_addresses, high_priority, summary FROM scan_snapshots"
                       " WHERE query = ? ORDER BY id DESC LIMIT ?"));
    select.bind_text(1, query);
    select.bind_int(2, limit);
    QList<ScanSnapshot> snapshots;
    while (select.step()) {
        snapshots.append({select.column_text(0), select.column_text(1), select.column_int(2),
                          select.column_int(3), select.column_int(4), select.column_int(5),
                          select.column_int(6), select.column_text(7)});
    }
    transaction.commit();
    std::reverse(snapshots.begin(), snapshots.end());
    return snapshots;
}
