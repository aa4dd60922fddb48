#include "database/sqlite_query.h"

void SqliteQuery::execute()
{
    while (m_statement.step()) { }
    m_statement.reset();
}

void SqliteQuery::reset()
{
    m_statement.reset();
}
