#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace zarimok::server {

// A PostgreSQL address as libpq takes it: postgresql://user:password@host:port/name, with
// "?host=/run/socket-folder" for a Unix socket and other libpq keys (sslmode, ...) after it.
struct DatabaseUrl
{
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString name;
    QString connectOptions; // libpq keys for QPSQL, "key=value;key=value"

    // No value when `text` is not a postgresql:// address with a database name.
    static std::optional<DatabaseUrl> parse(const QString &text);
    static bool isPostgresql(const QString &text);
    void applyTo(QSqlDatabase &db) const;
};

} // namespace zarimok::server
