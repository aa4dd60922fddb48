#include "intelligence/entity_memory.h"

#include "database/database_manager.h"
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

void EntityMemory::ensure_tables() const
{
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    connection.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS entity_memory ("
                                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                   " entity_type TEXT NOT NULL,"
                                   " entity_value TEXT NOT NULL,"
                                   " first_seen TEXT NOT NULL,"
                                   " last_seen TEXT NOT NULL,"
                                   " seen_count INTEGER DEFAULT 1,"
                                   " domains TEXT DEFAULT '[]',"
                                   " urls TEXT DEFAULT '[]',"
                                   " UNIQUE(entity_type, entity_value))"));
    connection.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS scan_deltas ("
                                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                   " query TEXT,"
                                   " created_at TEXT NOT NULL,"
                                   " new_emails INTEGER DEFAULT 0,"
                                   " new_phones INTEGER DEFAULT 0,"
                                   " new_addresses INTEGER DEFAULT 0,"
                                   " new_domains INTEGER DEFAULT 0,"
                                   " delta_report TEXT)"));
    transaction.commit();
}

bool EntityMemory::remember(const QString &entity_type, const QString &entity_value,
                            const QString &url, const QString &domain) const
{
    const QString value = entity_value.trimmed();
    if (value.isEmpty())
        return false;
    const QString where = domain.isEmpty() ? domain_from_url(url) : domain;
    const QString now = current_timestamp();

    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection, SqliteTransaction::Mode::Immediate);
    SqliteStatement select = connection.prepare(
        QStringLiteral("SELECT id, seen_count, domains, urls FROM entity_memory"
                       " WHERE entity_type = ? AND entity_value = ?"));
    select.bind_text(1, entity_type);
    select.bind_text(2, value);

    if (select.step()) {
        const qint64 id = select.column_int(0);
        const qint64 seen_count = select.column_int(1);
        const QStringList domains = _loads(select.column_text(2)) + single_or_empty(where);
        const QStringList urls = _loads(select.column_text(3)) + single_or_empty(url);
        select.reset();

        SqliteStatement update = connection.prepare(
            QStringLiteral("UPDATE entity_memory SET last_seen = ?, seen_count = ?,"
                           " domains = ?, urls = ? WHERE id = ?"));
        update.bind_text(1, now);
        update.bind_int(2, seen_count + 1);
        update.bind_text(3, _dumps(domains));
        update.bind_text(4, _dumps(urls));
        update.bind_int(5, id);
        update.step();
        transaction.commit();
        return false;
    }

    SqliteStatement insert = connection.prepare(QStringLiteral(
        "INSERT INTO entity_memory (entity_type, entity_value, first_seen, last_seen,"
        " seen_count, domains, urls) VALUES (?, ?, ?, ?, 1, ?, ?)"));
    insert.bind_text(1, entity_type);
    insert.bind_text(2, value);
    insert.bind_text(3, now);
    insert.bind_text(4, now);
    insert.bind_text(5, _dumps(single_or_empty(where)));
    insert.bind_text(6, _dumps(single_or_empty(url)));
    insert.step();
    transaction.commit();
    return true;
}

QList<EntityTypeCount> EntityMemory::snapshot_counts() const
{
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement select
        = connection.prepare(QStringLiteral("SELECT entity_type, COUNT(*) FROM entity_memory"
                                            " GROUP BY entity_type ORDER BY entity_type ASC"));
    QList<EntityTypeCount> counts;
    while (select.step())
        counts.append({select.column_text(0), select.column_int(1)});
    transaction.commit();
    return counts;
}

QList<EntityRecord> EntityMemory::list_entities(qint64 limit) const
{
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement select = connection.prepare(QStringLiteral(
        "SELECT entity_type, entity_value, first_seen, last_seen, seen_count, domains,"
        " urls FROM entity_memory ORDER BY last_seen DESC, seen_count DESC LIMIT ?"));
    select.bind_int(1, limit);
    QList<EntityRecord> entities;
    while (select.step()) {
        entities.append({select.column_text(0), select.column_text(1), select.column_text(2),
                         select.column_text(3), select.column_int(4), select.column_text(5),
                         select.column_text(6)});
    }
    transaction.commit();
    return entities;
}

void EntityMemory::save_delta(const QString &query, qint64 new_emails, qint64 new_phones,
                              qint64 new_addresses, qint64 new_domains, const QString &report) const
{
    const QString now = current_timestamp();
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement insert = connection.prepare(
        QStringLiteral("INSERT INTO scan_deltas (query, created_at, new_emails, new_phones,"
                       " new_addresses, new_domains, delta_report) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    insert.bind_text(1, query);
    insert.bind_text(2, now);
    insert.bind_int(3, new_emails);
    insert.bind_int(4, new_phones);
    insert.bind_int(5, new_addresses);
    insert.bind_int(6, new_domains);
    insert.bind_text(7, report);
    insert.step();
    transaction.commit();
}

QList<ScanDelta> EntityMemory::list_deltas(qint64 limit) const
{
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement select = connection.prepare(QStringLiteral(
        "SELECT created_at, query, new_emails, new_phones, new_addresses, new_domains,"
        " delta_report FROM scan_deltas ORDER BY id DESC LIMIT ?"));
    select.bind_int(1, limit);
    QList<ScanDelta> deltas;
    while (select.step()) {
        deltas.append({select.column_text(0), select.column_text(1), select.column_int(2),
                       select.column_int(3), select.column_int(4), select.column_int(5),
                       select.column_text(6)});
    }
    transaction.commit();
    return deltas;
}
