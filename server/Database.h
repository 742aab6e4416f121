#pragma once

#include "DataFolderLock.h"

#include <QSqlDatabase>
#include <QString>

namespace zarimok::server {

// The service's one SQLite file, opened in WAL mode and migrated to the current schema, by this
// process alone.
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating if needed) `dataDir`/zarimok.sqlite. False with `error` set on failure.
    bool open(const QString &dataDir, QString *error);
    QSqlDatabase connection() const;
    int schemaVersion() const;

private:
    bool migrate(QString *error);

    DataFolderLock m_lock;
    QString m_connectionName;
};

} // namespace zarimok::server
