#include "intelligence/scan_news.h"

#include "database/database_manager.h"
#include "database/sqlite_operation.h"

namespace {

QString first_text(const SqliteStatement &row)
{
    return row.column_text(0);
}

} // namespace

ScanMark ScanNews::mark() const
{
    return sqlite_operation::run(m_db.connect(), [](SqliteConnection &connection) {
        return *SqliteQuery(
                    connection,
                    QStringLiteral("SELECT (SELECT COALESCE(MAX(id), 0) FROM entity_memory),"
                                   " (SELECT COALESCE(MAX(id), 0) FROM collected_phones)"))
                    .first_row([](const SqliteStatement &row) {
                        return ScanMark {row.column_int(0), row.column_int(1)};
                    });
    });
}

ScanNewValues ScanNews::between(const ScanMark &start, const ScanMark &end) const
{
    return sqlite_operation::run(m_db.connect(), [&](SqliteConnection &connection) {
        // Binary order of UTF-8 text is code-point order.
        SqliteQuery entities(connection,
                             QStringLiteral("SELECT entity_value FROM entity_memory"
                                            " WHERE id > ? AND id <= ? AND entity_type = ?"
                                            " ORDER BY entity_value"));
        ScanNewValues news;
        news.emails
            = entities.bind(start.last_entity_id, end.last_entity_id, QStringLiteral("email"))
                  .rows(first_text);
        news.addresses
            = entities.bind(start.last_entity_id, end.last_entity_id, QStringLiteral("address"))
                  .rows(first_text);
        news.phones = SqliteQuery(connection,
                                  QStringLiteral("SELECT phone FROM collected_phones"
                                                 " WHERE id > ? AND id <= ? ORDER BY phone"),
                                  start.last_phone_id, end.last_phone_id)
                          .rows(first_text);
        return news;
    });
}
