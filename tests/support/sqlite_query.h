#pragma once

// Runs one SQL statement on a database file outside the engines under test, and gives the
// first column of its rows as text (empty when the file or the statement fails).

#include <QString>
#include <QStringList>

#include <sqlite3.h>

inline QStringList query_column(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    QStringList values;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                values.append(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}
