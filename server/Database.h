#pragma once

#include "DataFolderLock.h"
#include "Sql.h"

#include <QSqlDatabase>
#include <QString>

namespace zarimok::server {

// The service's data, migrated to the current schema: by default one SQLite file in WAL mode
// held by this process alone; with a postgresql:// address, a PostgreSQL database that several
// instances of the service share.
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens `dataDir`/zarimok.sqlite, creating it when there is none. A file that is there but
    // empty or damaged is refused before anything is written to it. False with `error` set.
    bool open(const QString &dataDir, QString *error);
    // Connects to the PostgreSQL database at `url`, creating the schema when it has none.
    bool openPostgresql(const QString &url, QString *error);
    QSqlDatabase connection() const;
    Engine engine() const { return m_engine; }
    int schemaVersion() const;
    // A second connection to the same PostgreSQL database that waits for notifications: queries
    // on the main connection would swallow them unseen. Invalid on SQLite or on failure.
    QSqlDatabase listenerConnection();

private:
    bool migrate(QString *error);
    void setSchemaVersion(int version);

    Engine m_engine = Engine::Sqlite;
    DataFolderLock m_lock;
    QString m_connectionName;
    QString m_listenerName;
    QString m_url;
};

} // namespace zarimok::server
