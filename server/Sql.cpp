/*
 * Runs one statement on either engine and hands back the executed query, with no row fetched yet.
 * A failure is logged with the driver's message and the SQL, then thrown as StoreError, which
 * makes an enclosing inTransaction() roll back.
 */
#include "Sql.h"

#include "ServerLog.h"

#include <QSqlError>

namespace zarimok::server {

QSqlQuery runSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // PostgreSQL prepares no schema statements; with nothing to bind there is nothing to
    // prepare for.
    if (values.isEmpty()) {
        if (!query.exec(sql)) {
            qCCritical(lcStore) << "statement failed:" << query.lastError().text() << sql;
            throw StoreError("statement failed");
        }
        return query;
    }
    if (!query.prepare(sql)) {
        qCCritical(lcStore) << "prepare failed:" << query.lastError().text() << sql;
        throw StoreError("prepare failed");
    }
    // Binding is positional, so callers must list the values in the order of the placeholders.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qCCritical(lcStore) << "statement failed:" << query.lastError().text() << sql;
        throw StoreError("statement failed");
    }
    return query;
}

} // namespace zarimok::server
