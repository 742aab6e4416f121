#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarimok::server {

// Where a LiveKit media server is and how grants for it are signed.
struct LiveKitSettings
{
    QString url;
    QString apiKey;
    QString apiSecret;

    static LiveKitSettings developmentDefaults();
    bool usesDevelopmentCredentials() const;
};

struct ServerOptions
{
    QHostAddress bindAddress{QHostAddress::LocalHost};
    QString bindText{QStringLiteral("127.0.0.1")};
    quint16 port = 8787;
    QString dataDir;
    // A postgresql:// address puts the data there, shared with other instances; empty keeps
    // it in the data folder's SQLite file.
    QString databaseUrl;
    QString tlsCertificateFile;
    QString tlsKeyFile;
    LiveKitSettings liveKit = LiveKitSettings::developmentDefaults();
};

struct OptionsOutcome
{
    std::optional<ServerOptions> options; // empty: stop, with `message` on stdout or stderr
    QString message;
    bool isError = false;
};

// Reads the command line; each option may also come from its environment variable,
// and the command line wins.
OptionsOutcome parseServerOptions(const QStringList &arguments);

} // namespace zarimok::server
