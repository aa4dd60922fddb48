#include "intelligence/entity_memory.h"

#include "database/database_manager.h"
#include "database/sqlite_operation.h"
#include "database/table_schema.h"
#include "database/timestamp.h"

namespace {

QStringList single_or_empty(const QString &value)
{
    return value.isEmpty() ? QStringList() : QStringList {value};
}

} // namespace

EntityMemory::EntityMemory(DatabaseManager &database) : MemoryStore(database)
{
    ensure_tables();
}

void EntityMemory::ensure_tables()
{
    sqlite_operation::run(db.connect(), [](SqliteConnection &connection) {
        table_schema::ensure(connection,
                             QStringLiteral("CREATE TABLE IF NOT EXISTS entity_memory ("
                                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                            " entity_type TEXT NOT NULL,"
                                            " entity_value TEXT NOT NULL,"
                                            " first_seen TEXT NOT NULL,"
                                            " last_seen TEXT NOT NULL,"
                                            " seen_count INTEGER DEFAULT 1,"
                                            " domains TEXT DEFAULT '[]',"
                                            " urls TEXT DEFAULT '[]',"
                                            " UNIQUE(entity_type, entity_value))"));
        table_schema::ensure(connection,
                             QStringLiteral("CREATE TABLE IF NOT EXISTS scan_deltas ("
                                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                            " query TEXT,"
                                            " created_at TEXT NOT NULL,"
                                            " new_emails INTEGER DEFAULT 0,"
                                            " new_phones INTEGER DEFAULT 0,"
                                            " new_addresses INTEGER DEFAULT 0,"
                                            " new_domains INTEGER DEFAULT 0,"
                                            " delta_report TEXT)"));
    });
}

bool EntityMemory::remember(const QString &entity_type, const QString &entity_value,
                            const QString &url, const QString &domain)
{
    const QString value = entity_value.trimmed();
    if (value.isEmpty())
        return false;
    const QString where = domain.isEmpty() ? domain_from_url(url) : domain;
    const QString now = current_timestamp();

    struct Seen
    {
        qint64 id;
        qint64 seen_count;
        QStringList domains;
        QStringList urls;
    };
    return sqlite_operation::run(
        db.connect(), sqlite_operation::Mode::Immediate, [&](SqliteConnection &connection) {
            const std::optional<Seen> seen
                = SqliteQuery(
                      connection,
                      QStringLiteral("SELECT id, seen_count, domains, urls FROM entity_memory"
                                     " WHERE entity_type = ? AND entity_value = ?"),
                      entity_type, value)
                      .first_row([](const SqliteStatement &row) {
                          return Seen {row.column_int(0), row.column_int(1),
                                       load_list(row.column_text(2)),
                                       load_list(row.column_text(3))};
                      });
            if (seen) {
                SqliteQuery(connection,
                            QStringLiteral("UPDATE entity_memory SET last_seen = ?, seen_count = ?,"
                                           " domains = ?, urls = ? WHERE id = ?"),
                            now, seen->seen_count + 1,
                            dump_list(seen->domains + single_or_empty(where)),
                            dump_list(seen->urls + single_or_empty(url)), seen->id)
                    .execute();
                return false;
            }
            SqliteQuery(connection,
                        QStringLiteral("INSERT INTO entity_memory (entity_type, entity_value,"
                                       " first_seen, last_seen, seen_count, domains, urls)"
                                       " VALUES (?, ?, ?, ?, 1, ?, ?)"),
                        entity_type, value, now, now, dump_list(single_or_empty(where)),
                        dump_list(single_or_empty(url)))
                .execute();
            return true;
        });
}

QList<EntityTypeCount> EntityMemory::snapshot_counts() const
{
    return sqlite_operation::rows(
        db.connect(),
        QStringLiteral("SELECT entity_type, COUNT(*) FROM entity_memory"
                       " GROUP BY entity_type ORDER BY entity_type ASC"),
        [](const SqliteStatement &row) {
            return EntityTypeCount {row.column_text(0), row.column_int(1)};
        });
}

QList<EntityRecord> EntityMemory::list_entities(qint64 limit) const
{
    return sqlite_operation::rows(
        db.connect(),
        QStringLiteral("SELECT entity_type, entity_value, first_seen, last_seen, seen_count,"
                       " domains, urls FROM entity_memory"
                       " ORDER BY last_seen DESC, seen_count DESC LIMIT ?"),
        [](const SqliteStatement &row) {
            return EntityRecord {row.column_text(0), row.column_text(1), row.column_text(2),
                                 row.column_text(3), row.column_int(4),  row.column_text(5),
                                 row.column_text(6)};
        },
        limit);
}

void EntityMemory::save_delta(const QString &query, qint64 new_emails, qint64 new_phones,
                              qint64 new_addresses, qint64 new_domains, const QString &report)
{
    const QString now = current_timestamp();
    sqlite_operation::execute(
        db.connect(),
        QStringLiteral("INSERT INTO scan_deltas (query, created_at, new_emails, new_phones,"
                       " new_addresses, new_domains, delta_report) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        query, now, new_emails, new_phones, new_addresses, new_domains, report);
}

QList<ScanDelta> EntityMemory::list_deltas(qint64 limit) const
{
    return sqlite_operation::rows(
        db.connect(),
        QStringLiteral("SELECT created_at, query, new_emails, new_phones, new_addresses,"
                       " new_domains, delta_report FROM scan_deltas ORDER BY id DESC LIMIT ?"),
        [](const SqliteStatement &row) {
            return ScanDelta {row.column_text(0), row.column_text(1), row.column_int(2),
                              row.column_int(3),  row.column_int(4),  row.column_int(5),
                              row.column_text(6)};
        },
        limit);
}
