#pragma once

#include "database/sqlite_connection.h"

#include <QList>
#include <QString>

#include <optional>
#include <type_traits>

// One prepared statement whose parameters are bound in order from a parameter pack: a
// QString is bound as text (a null QString as the empty text), an integer or a bool as an
// integer. Runs, readers and a failed bind throw SqliteError. After a run or a read that
// reached its end, the query can be bound again and run again.
class SqliteQuery
{
public:
    // Prepares `sql` (exactly one statement) and binds `values` to ?1, ?2, ...
    template<typename... Values>
    SqliteQuery(SqliteConnection &connection, const QString &sql, const Values &...values)
        : m_statement(connection.prepare(sql))
    {
        bind(values...);
    }

    // Binds `values` to ?1, ?2, ...
    template<typename... Values>
    SqliteQuery &bind(const Values &...values)
    {
        int index = 0;
        (bind_value(++index, values), ...);
        return *this;
    }

    // Runs the statement to its end; rows it gives are skipped.
    void execute();

    // read(row) for every row, in order; `read` takes a const SqliteStatement &.
    template<typename Read>
    auto rows(Read read) -> QList<std::invoke_result_t<Read &, const SqliteStatement &>>
    {
        QList<std::invoke_result_t<Read &, const SqliteStatement &>> values;
        while (m_statement.step())
            values.append(read(std::as_const(m_statement)));
        m_statement.reset();
        return values;
    }

    // read(first row), or nothing when there is no row; the statement is then reset.
    template<typename Read>
    auto first_row(Read read)
        -> std::optional<std::invoke_result_t<Read &, const SqliteStatement &>>
    {
        std::optional<std::invoke_result_t<Read &, const SqliteStatement &>> value;
        if (m_statement.step())
            value = read(std::as_const(m_statement));
        m_statement.reset();
        return value;
    }

    // Makes a statement that failed or stopped before its end runnable again.
    void reset();

private:
    template<typename Value>
    void bind_value(int index, const Value &value)
    {
        if constexpr (std::is_integral_v<Value>)
            m_statement.bind_int(index, static_cast<qint64>(value));
        else
            m_statement.bind_text(index, value);
    }

    SqliteStatement m_statement;
};
