#include "Database.h"

#include "Schema.h"
#include "ServerLog.h"
#include "Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// E-mail addresses and password hashes are for the server's own user only.
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions othersMayEnter =
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

bool prepareFolder(const QString &dataDir, QString *error)
{
    const QFileInfo info(dataDir);
    if (info.isDir()) {
        // An existing folder is the owner's choice; only say what it exposes.
        if (info.permissions() & othersMayEnter)
            qCWarning(lcStore) << "the data folder" << dataDir
                               << "is readable by other users; chmod 700 it to keep e-mail "
                                  "addresses and password hashes private";
        return true;
    }
    if (!QDir().mkpath(dataDir) || !QFile::setPermissions(dataDir, ownerOnlyFolder)) {
        *error = u"cannot create data folder "_s + dataDir;
        return false;
    }
    return true;
}

// SQLite's own check of every page, on a read-only connection: a damaged file is neither
// migrated nor written to, so what can still be saved from it stays as it was.
bool passesQuickCheck(const QString &path, QString *error)
{
    const QString name = u"zarimok-check-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList problems;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (!db.open()) {
            problems.append(db.lastError().text());
        } else {
            QSqlQuery check(db);
            if (!check.exec(u"PRAGMA quick_check"_s))
                problems.append(check.lastError().text());
            while (check.next()) {
                if (const QString line = check.value(0).toString(); line != u"ok")
                    problems.append(line);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (problems.isEmpty())
        return true;
    qCCritical(lcStore) << "integrity check of" << path << "failed:" << problems;
    *error = u"the database %1 is damaged (%2); restore the data folder from a backup"_s.arg(
        path, problems.constFirst());
    return false;
}

} // namespace

Database::~Database()
{
    if (m_connectionName.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::open(const QString &dataDir, QString *error)
{
    if (!prepareFolder(dataDir, error) || !m_lock.acquire(dataDir, error))
        return false;
    const QString path = QDir(dataDir).filePath(u"zarimok.sqlite"_s);
    QFile file(path);
    if (file.exists()) {
        // SQLite would take an empty file for a new database; only a missing one makes a new
        // service, so a truncated copy never passes for one.
        if (file.size() == 0) {
            *error = u"the database %1 is empty; restore the data folder from a backup, or "
                     "remove the file to start a new service"_s.arg(path);
            return false;
        }
        if (!passesQuickCheck(path, error))
            return false;
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile)) {
        // Created owner-only before SQLite opens it; its journal files take the same mode.
        *error = u"cannot create database file "_s + path;
        return false;
    }
    file.close();
    m_connectionName = u"zarimok-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!db.open()) {
        *error = u"cannot open database: "_s + db.lastError().text();
        return false;
    }
    try {
        QSqlQuery mode = runSql(db, u"PRAGMA journal_mode=WAL"_s);
        if (!mode.next() || mode.value(0).toString().compare(u"wal"_s, Qt::CaseInsensitive) != 0)
            qCWarning(lcStore) << "SQLite did not switch to WAL mode";
        // WAL with NORMAL keeps every commit atomic and durable across a process crash.
        runSql(db, u"PRAGMA synchronous=NORMAL"_s);
        runSql(db, u"PRAGMA foreign_keys=ON"_s);
    } catch (const StoreError &) {
        *error = u"cannot configure database"_s;
        return false;
    }
    return migrate(error);
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

int Database::schemaVersion() const
{
    QSqlQuery query = runSql(connection(), u"PRAGMA user_version"_s);
    return query.next() ? query.value(0).toInt() : 0;
}

bool Database::migrate(QString *error)
{
    const QList<Migration> &migrations = schemaMigrations();
    try {
        const int current = schemaVersion();
        if (current > migrations.size()) {
            *error =
                u"data folder was written by a newer zarimok-server (schema %1)"_s.arg(current);
            return false;
        }
        for (int version = current + 1; version <= migrations.size(); ++version) {
            inTransaction(connection(), [&] {
                const Migration &migration = migrations.at(version - 1);
                for (const QString &statement : migration.statements)
                    runSql(connection(), statement);
                if (migration.fillIn)
                    migration.fillIn(connection());
                // PRAGMA takes no bound values; the version is our own integer.
                runSql(connection(), u"PRAGMA user_version=%1"_s.arg(version));
            });
            qCInfo(lcStore) << "schema migrated to version" << version;
        }
    } catch (const StoreError &) {
        *error = u"schema migration failed"_s;
        return false;
    }
    return true;
}

} // namespace zarimok::server
