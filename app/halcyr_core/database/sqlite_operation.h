#pragma once

#include "database/sqlite_connection.h"
#include "database/sqlite_query.h"

#include <QString>

#include <type_traits>
#include <utility>

// One database operation: statements run in one transaction on one connection and one
// commit at the end (a savepoint, on a connection an SqliteBatch lent). A failure rolls the
// transaction back and goes to the caller; nothing is caught here.
namespace sqlite_operation {

using Mode = SqliteTransaction::Mode;

// Runs body(connection) in one transaction and commits; gives back what `body` returns.
template<typename Body>
auto run(SqliteConnection &connection, Mode mode, Body &&body)
    -> std::invoke_result_t<Body &, SqliteConnection &>
{
    SqliteTransaction transaction(connection, mode);
    if constexpr (std::is_void_v<std::invoke_result_t<Body &, SqliteConnection &>>) {
        body(connection);
        transaction.commit();
    } else {
        auto result = body(connection);
        transaction.commit();
        return result;
    }
}

template<typename Body>
auto run(SqliteConnection &connection, Body &&body)
{
    return run(connection, Mode::Deferred, body);
}

// The same on a connection opened for this operation alone (closed when it ends).
template<typename Body>
auto run(SqliteConnection &&connection, Mode mode, Body &&body)
{
    return run(connection, mode, body);
}

template<typename Body>
auto run(SqliteConnection &&connection, Body &&body)
{
    return run(connection, Mode::Deferred, body);
}

// One statement as a whole operation on `connection`.
template<typename... Values>
void execute(SqliteConnection connection, const QString &sql, const Values &...values)
{
    run(connection, [&](SqliteConnection &open) { SqliteQuery(open, sql, values...).execute(); });
}

// The rows of one query as a whole operation on `connection`, each read by read(row).
template<typename Read, typename... Values>
auto rows(SqliteConnection connection, const QString &sql, Read read, const Values &...values)
{
    return run(connection, [&](SqliteConnection &open) {
        return SqliteQuery(open, sql, values...).rows(read);
    });
}

} // namespace sqlite_operation
