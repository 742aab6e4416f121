/*
 * Reads and edits a stopped server's database directly, on SQLite or PostgreSQL. The public
 * functions all go through onDataFile, which opens a connection, runs one statement, hands the
 * outcome to a callback and drops the connection again. The connection name is fixed, so a
 * callback must not call back into these functions: a second connection under that name would
 * replace the one in use.
 */
#include "DataFile.h"

#include "TestPostgres.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

namespace {

// Runs `statement` on its own connection to the folder's database and gives the query to `read`.
template <typename Read>
void onDataFile(const QString &dataDir, const QString &statement, const QVariantList &values,
                Read read)
{
    {
        // The inner scope ends the lives of the handle and the query before removeDatabase, which
        // needs the connection to be no longer in use.
        QSqlDatabase db;
        if (TestPostgres::selected()) {
            // The database that the folder's server was given.
            const QUrl url(TestPostgres::cluster().databaseUrlForFolder(dataDir));
            const QUrlQuery query(url);
            db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"edit"_s);
            db.setHostName(query.queryItemValue(u"host"_s));
            db.setUserName(query.queryItemValue(u"user"_s));
            // The URL path starts with a slash, so "/abc" names the database "abc".
            db.setDatabaseName(url.path().mid(1));
        } else {
            db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"edit"_s);
            db.setDatabaseName(QDir(dataDir).filePath(u"zarimok.sqlite"_s));
        }
        // When opening fails, the callback is not run and the caller's starting value stands:
        // false, an invalid value, an empty list or -1.
        if (db.open()) {
            QSqlQuery query(db);
            bool ok = false;
            if (values.isEmpty()) {
                ok = query.exec(statement); // PostgreSQL prepares no schema statements
            } else {
                ok = query.prepare(statement);
                for (const QVariant &value : values)
                    query.addBindValue(value);
                ok = ok && query.exec();
            }
            read(ok, query);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"edit"_s);
}

} // namespace

bool runOnDataFile(const QString &dataDir, const QString &statement, const QVariantList &values)
{
    bool succeeded = false;
    onDataFile(dataDir, statement, values, [&](bool ok, QSqlQuery &) { succeeded = ok; });
    return succeeded;
}

QVariant firstValueOnDataFile(const QString &dataDir, const QString &query,
                              const QVariantList &values)
{
    QVariant value;
    onDataFile(dataDir, query, values, [&](bool ok, QSqlQuery &rows) {
        if (ok && rows.next())
            value = rows.value(0);
    });
    return value;
}

QVariantList firstColumnOnDataFile(const QString &dataDir, const QString &query,
                                   const QVariantList &values)
{
    QVariantList column;
    onDataFile(dataDir, query, values, [&](bool ok, QSqlQuery &rows) {
        while (ok && rows.next())
            column.append(rows.value(0));
    });
    return column;
}

int changedRowsOnDataFile(const QString &dataDir, const QString &statement,
                          const QVariantList &values)
{
    int changed = -1;
    onDataFile(dataDir, statement, values,
               [&](bool ok, QSqlQuery &query) { changed = ok ? query.numRowsAffected() : -1; });
    return changed;
}

// A failed read gives an invalid value, which toInt turns into 0, so 0 can mean either a recorded
// zero or no answer.
int schemaVersionOnDataFile(const QString &dataDir)
{
    if (TestPostgres::selected())
        return firstValueOnDataFile(dataDir, u"SELECT MAX(version) FROM schema_version"_s).toInt();
    return firstValueOnDataFile(dataDir, u"PRAGMA user_version"_s).toInt();
}

bool setSchemaVersionOnDataFile(const QString &dataDir, int version)
{
    if (TestPostgres::selected())
        return runOnDataFile(dataDir, u"UPDATE schema_version SET version = ?"_s, {version});
    return runOnDataFile(dataDir, u"PRAGMA user_version=%1"_s.arg(version));
}

} // namespace zarimok::test
