#pragma once

#include "database/found_page.h"

#include <QList>
#include <QString>

class DatabaseManager;

// The organic results a search's scan followed, in the database's found_pages table: one row
// per URL and search, the first report kept. Each operation is one connection and one
// commit; SqliteError goes to the caller.
class FoundPageStore
{
public:
    explicit FoundPageStore(DatabaseManager &database) : m_db(database) { }

    // Stored with first_seen now, unless the search has a row of that URL already.
    void add(qint64 search_id, const FoundPage &page);
    // The search's rows, in the order they were stored.
    QList<FoundPage> of_search(qint64 search_id) const;

private:
    DatabaseManager &m_db;
};
