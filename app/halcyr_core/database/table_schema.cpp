#include "database/table_schema.h"

#include "database/sqlite_connection.h"
#include "database/sqlite_query.h"

#include <QStringList>

namespace table_schema {
namespace {

QStringList columns_of(SqliteConnection &connection, const QString &table)
{
    return SqliteQuery(connection, QStringLiteral("SELECT name FROM pragma_table_info(?)"), table)
        .rows([](const SqliteStatement &row) { return row.column_text(0); });
}

} // namespace

void ensure(SqliteConnection &connection, const QString &create_sql)
{
    // The statement itself says what the table holds: run it on an empty database.
    SqliteConnection blank(QStringLiteral(":memory:"));
    blank.exec(create_sql);
    const QStringList tables
        = SqliteQuery(blank,
                      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                     " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))
              .rows([](const SqliteStatement &row) { return row.column_text(0); });
    connection.exec(create_sql);
    for (const QString &table : tables) {
        const QStringList present = columns_of(connection, table);
        QStringList missing;
        for (const QString &column : columns_of(blank, table)) {
            if (!present.contains(column, Qt::CaseInsensitive))
                missing.append(column);
        }
        if (!missing.isEmpty())
            throw TableSchemaError(
                QStringLiteral("la table « %1 » de ce fichier n'a pas les colonnes que le "
                               "programme écrit (%2 manquante(s))")
                    .arg(table, missing.join(QStringLiteral(", ")))
                    .toStdString());
    }
}

} // namespace table_schema
