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

    // Opens `dataDir`/zarimok.sqlite, creating it when there is none. A file that is there but
    // empty or damaged is refused before anything is written to it. False with `error` set.
    bool open(const QString &dataDir, QString *error);
    QSqlDatabase connection() const;
    int schemaVersion() const;

private:
    bool migrate(QString *error);

    DataFolderLock m_lock;
    QString m_connectionName;
};

} // namespace zarimok::server
