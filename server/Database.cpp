#include "Database.h"

#include "DatabaseUrl.h"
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
    // mkpath() also creates missing parent folders, but the owner-only mode is set on the last
    // folder alone.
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

QString newConnectionName()
{
    return u"zarimok-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void closeConnection(const QString &name)
{
    if (name.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Connects `name` to the PostgreSQL database at `url`; false with `error` set.
bool connectPostgresql(const QString &name, const QString &url, QString *error)
{
    const std::optional<DatabaseUrl> address = DatabaseUrl::parse(url);
    if (!address) {
        *error = u"not a PostgreSQL address: postgresql://user@host:port/database"_s;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
    if (!db.isValid()) {
        *error = u"Qt's PostgreSQL driver (QPSQL) is not installed"_s;
        return false;
    }
    address->applyTo(db);
    if (!db.open()) {
        *error = u"cannot connect to PostgreSQL: "_s + db.lastError().text();
        return false;
    }
    return true;
}

// Instances that start together on a new database take turns at migrating it.
constexpr qint64 migrationLockKey = 0x7a61726d6f6b;

} // namespace

Database::~Database()
{
    closeConnection(m_listenerName);
    closeConnection(m_connectionName);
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
    m_connectionName = newConnectionName();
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

bool Database::openPostgresql(const QString &url, QString *error)
{
    m_engine = Engine::Postgresql;
    m_url = url;
    m_connectionName = newConnectionName();
    if (!connectPostgresql(m_connectionName, url, error))
        return false;
    try {
        // "relation already exists, skipping" and the like are not for the service's log.
        runSql(connection(), u"SET client_min_messages TO warning"_s);
        runSql(connection(), u"SELECT pg_advisory_lock(?)"_s, {migrationLockKey});
    } catch (const StoreError &) {
        *error = u"cannot configure database"_s;
        return false;
    }
    const bool migrated = migrate(error);
    try {
        runSql(connection(), u"SELECT pg_advisory_unlock(?)"_s, {migrationLockKey});
    } catch (const StoreError &) {
        // The lock goes with the session; a failure here only delays another instance's start.
    }
    return migrated;
}

QSqlDatabase Database::listenerConnection()
{
    if (m_engine != Engine::Postgresql)
        return {};
    if (m_listenerName.isEmpty()) {
        m_listenerName = newConnectionName();
        QString error;
        if (!connectPostgresql(m_listenerName, m_url, &error)) {
            qCCritical(lcStore) << "notification connection failed:" << error;
            return {};
        }
    }
    return QSqlDatabase::database(m_listenerName, false);
}

QSqlDatabase Database::connection() const
{
    // The false argument tells Qt not to open a closed connection as a side effect of the lookup.
    return QSqlDatabase::database(m_connectionName, false);
}

int Database::schemaVersion() const
{
    if (m_engine == Engine::Sqlite) {
        QSqlQuery query = runSql(connection(), u"PRAGMA user_version"_s);
        return query.next() ? query.value(0).toInt() : 0;
    }
    runSql(connection(), u"CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"_s);
    QSqlQuery query = runSql(connection(), u"SELECT MAX(version) FROM schema_version"_s);
    return query.next() ? query.value(0).toInt() : 0;
}

void Database::setSchemaVersion(int version)
{
    if (m_engine == Engine::Sqlite) {
        // PRAGMA takes no bound values; the version is our own integer.
        runSql(connection(), u"PRAGMA user_version=%1"_s.arg(version));
        return;
    }
    runSql(connection(), u"DELETE FROM schema_version"_s);
    runSql(connection(), u"INSERT INTO schema_version (version) VALUES (?)"_s, {version});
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
                    runSql(connection(), statementFor(m_engine, statement));
                if (migration.fillIn)
                    migration.fillIn(connection());
                setSchemaVersion(version);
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
