#pragma once

#include "database/sqlite_connection.h"

#include <QList>
#include <QString>
#include <QStringList>

// Direct access to a database file for the tests: reading the schema, and reading or
// changing rows behind the engines' backs.
namespace raw_sqlite {

inline const QString NULL_TEXT = QStringLiteral("<NULL>");

// Every row of `sql`, each column as text (NULL_TEXT for NULL). The parameters are bound
// as text, in order.
inline QList<QStringList> rows(const QString &db_path, const QString &sql,
                               const QStringList &params = {})
{
    SqliteConnection connection(db_path);
    SqliteStatement statement = connection.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        statement.bind_text(i + 1, params[i]);
    QList<QStringList> result;
    while (statement.step()) {
        QStringList row;
        for (int c = 0; c < statement.column_count(); ++c)
            row.append(statement.column_is_null(c) ? NULL_TEXT : statement.column_text(c));
        result.append(row);
    }
    return result;
}

// The first column of every row of `sql`.
inline QStringList column(const QString &db_path, const QString &sql,
                          const QStringList &params = {})
{
    QStringList values;
    for (const QStringList &row : rows(db_path, sql, params))
        values.append(row.value(0));
    return values;
}

// The single value of a one-row, one-column query.
inline QString value(const QString &db_path, const QString &sql, const QStringList &params = {})
{
    const QList<QStringList> result = rows(db_path, sql, params);
    return result.size() == 1 && result[0].size() == 1 ? result[0][0]
                                                       : QStringLiteral("<not one value>");
}

inline void execute(const QString &db_path, const QString &sql, const QStringList &params = {})
{
    SqliteConnection connection(db_path);
    SqliteStatement statement = connection.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        statement.bind_text(i + 1, params[i]);
    statement.step();
}

// The declared columns as "name | type | notnull | default | pk", default "-" when none.
inline QStringList table_columns(const QString &db_path, const QString &table)
{
    QStringList columns;
    const auto result = rows(db_path,
                             QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk"
                                            " FROM pragma_table_info(?) ORDER BY cid"),
                             {table});
    for (const QStringList &row : result) {
        columns.append(
            QStringList {row[0], row[1], row[2], row[3] == NULL_TEXT ? "-" : row[3], row[4]}.join(
                QStringLiteral(" | ")));
    }
    return columns;
}

// The UNIQUE constraints declared on the table (not its primary key), each as its column
// names joined by ", ".
inline QStringList unique_constraints(const QString &db_path, const QString &table)
{
    QStringList constraints;
    const auto indexes = rows(db_path,
                              QStringLiteral("SELECT name FROM pragma_index_list(?)"
                                             " WHERE \"unique\" = 1 AND origin = 'u'"
                                             " ORDER BY name"),
                              {table});
    for (const QStringList &index : indexes) {
        QStringList names;
        const auto columns
            = rows(db_path, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                   {index[0]});
        for (const QStringList &column : columns)
            names.append(column[0]);
        constraints.append(names.join(QStringLiteral(", ")));
    }
    return constraints;
}

// Tables in creation order, without SQLite's own.
inline QStringList table_names(const QString &db_path)
{
    QStringList names;
    const auto result = rows(db_path,
                             QStringLiteral("SELECT name FROM sqlite_master"
                                            " WHERE type = 'table'"
                                            " AND name NOT LIKE 'sqlite_%'"
                                            " ORDER BY rowid"));
    for (const QStringList &row : result)
        names.append(row[0]);
    return names;
}

} // namespace raw_sqlite
