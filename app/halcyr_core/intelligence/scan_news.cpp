#include "intelligence/scan_news.h"

#include "database/database_manager.h"

namespace {

QStringList values_between(SqliteConnection &connection, const QString &sql, qint64 after,
                           qint64 up_to, const QString &entity_type = QString())
{
    SqliteStatement select = connection.prepare(sql);
    select.bind_int(1, after);
    select.bind_int(2, up_to);
    if (!entity_type.isNull())
        select.bind_text(3, entity_type);
    QStringList values;
    while (select.step())
        values.append(select.column_text(0));
    return values;
}

} // namespace

ScanMark ScanNews::mark() const
{
    SqliteConnection connection = m_db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement select = connection.prepare(
        QStringLiteral("SELECT (SELECT COALESCE(MAX(id), 0) FROM entity_memory),"
                       " (SELECT COALESCE(MAX(id), 0) FROM collected_phones)"));
    select.step();
    const ScanMark mark {select.column_int(0), select.column_int(1)};
    transaction.commit();
    return mark;
}

ScanNewValues ScanNews::between(const ScanMark &start, const ScanMark &end) const
{
    // Binary order of UTF-8 text is code-point order.
    const QString entity_sql = QStringLiteral(
        "SELECT entity_value FROM entity_memory WHERE id > ? AND id <= ? AND entity_type = ?"
        " ORDER BY entity_value");
    SqliteConnection connection = m_db.connect();
    SqliteTransaction transaction(connection);
    ScanNewValues news;
    news.emails = values_between(connection, entity_sql, start.last_entity_id, end.last_entity_id,
                                 QStringLiteral("email"));
    news.addresses = values_between(connection, entity_sql, start.last_entity_id,
                                    end.last_entity_id, QStringLiteral("address"));
    news.phones = values_between(
        connection,
        QStringLiteral(
            "SELECT phone FROM collected_phones WHERE id > ? AND id <= ? ORDER BY phone"),
        start.last_phone_id, end.last_phone_id);
    transaction.commit();
    return news;
}
