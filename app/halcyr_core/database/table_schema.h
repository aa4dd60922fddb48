#pragma once

#include <QString>

#include <stdexcept>

class SqliteConnection;

// A table of the file lacks columns the program writes (a file of another program or
// version).
class TableSchemaError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace table_schema {

// Runs `create_sql`, one "CREATE TABLE IF NOT EXISTS" statement, on `connection`, then checks
// that the table, new or already there, has every column the statement declares (more are
// fine). Throws TableSchemaError naming the table and the missing columns otherwise.
void ensure(SqliteConnection &connection, const QString &create_sql);

} // namespace table_schema
