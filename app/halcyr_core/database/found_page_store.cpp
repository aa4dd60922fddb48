#include "database/found_page_store.h"

#include "database/database_manager.h"
#include "database/sqlite_operation.h"
#include "database/timestamp.h"

void FoundPageStore::add(qint64 search_id, const FoundPage &page)
{
    sqlite_operation::execute(
        m_db.connect(),
        QStringLiteral("INSERT OR IGNORE INTO found_pages (search_id, url, domain, title, snippet,"
                       " engine, query, first_seen) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        search_id, page.url, page.domain, page.title, page.snippet, page.engine, page.query,
        current_timestamp());
}

QList<FoundPage> FoundPageStore::of_search(qint64 search_id) const
{
    return sqlite_operation::rows(
        m_db.connect(),
        QStringLiteral("SELECT url, domain, title, snippet, engine, query, first_seen"
                       " FROM found_pages WHERE search_id = ? ORDER BY id ASC"),
        [](const SqliteStatement &row) {
            return FoundPage {row.column_text(0), row.column_text(1), row.column_text(2),
                              row.column_text(3), row.column_text(4), row.column_text(5),
                              row.column_text(6)};
        },
        search_id);
}
