#pragma once

#include "Sql.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

namespace zarimok::server {

// Migration n (1-based) brings the schema from version n-1 to n. Append only: a
// released migration never changes, so every existing data folder can catch up.
struct Migration
{
    QStringList statements;
    // Runs after the statements, in the same transaction, for what SQL cannot do (Unicode).
    void (*fillIn)(const QSqlDatabase &db) = nullptr;
};
const QList<Migration> &schemaMigrations();

// A migration's statement as `engine` takes it. The statements are written as SQLite takes
// them, so that released ones stay as they were; PostgreSQL names two column types otherwise.
QString statementFor(Engine engine, const QString &statement);

} // namespace zarimok::server
