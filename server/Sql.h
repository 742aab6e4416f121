#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace zarimok::server {

// The two engines the service runs on; the SQL is written for both.
enum class Engine { Sqlite, Postgresql };

// A statement that failed: the request that ran it answers 500 and the cause goes to the log.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Prepares `sql`, binds `values` to its positional placeholders and runs it.
// Every statement goes through here, so nothing from outside ever becomes SQL text.
QSqlQuery runSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// The rows a statement gave, each read by `fromRow`, in order.
template <typename FromRow> auto allRows(QSqlQuery query, FromRow fromRow)
{
    QList<std::invoke_result_t<FromRow &, const QSqlQuery &>> rows;
    while (query.next())
        rows.append(fromRow(std::as_const(query)));
    return rows;
}

// The first row read by `fromRow`, or no value when the statement gave none.
template <typename FromRow>
auto firstRow(QSqlQuery query, FromRow fromRow)
    -> std::optional<std::invoke_result_t<FromRow &, const QSqlQuery &>>
{
    if (!query.next())
        return std::nullopt;
    return fromRow(std::as_const(query));
}

// Rows read newest first (to take the latest few), turned to the order they were made in.
template <typename T> QList<T> oldestFirst(QList<T> newestFirst)
{
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

// Column `column` of the current row as text.
inline QString textAt(const QSqlQuery &row, int column)
{
    return row.value(column).toString();
}
inline QString firstText(const QSqlQuery &row)
{
    return textAt(row, 0);
}

// Runs `work` inside one transaction; a StoreError rolls it back and propagates.
template <typename Work> auto inTransaction(QSqlDatabase db, Work &&work)
{
    if (!db.transaction())
        throw StoreError("cannot begin transaction");
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            if (!db.commit())
                throw StoreError("cannot commit");
        } else {
            auto result = work();
            if (!db.commit())
                throw StoreError("cannot commit");
            return result;
        }
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace zarimok::server
