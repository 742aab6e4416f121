#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <stdexcept>

namespace zarimok::server {

// A statement that failed: the request that ran it answers 500 and the cause goes to the log.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Prepares `sql`, binds `values` to its positional placeholders and runs it.
// Every statement goes through here, so nothing from outside ever becomes SQL text.
QSqlQuery runSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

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
