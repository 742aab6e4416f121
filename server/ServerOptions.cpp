/*
 * Turns the command line and the environment into one checked ServerOptions, or into a message and
 * an error flag when the process should stop instead. A setting is looked up through pick(), which
 * falls from option to environment variable to default, and is then checked where a bad value can
 * be recognised from its text. The first problem found ends the parsing. Files, database and port
 * are left untouched here; Service::start() opens them later.
 */
#include "ServerOptions.h"

#include "DatabaseUrl.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// A variable that is set but empty counts as absent, so ZARIMOK_PORT="" still gives the default
// port.
QString fromEnvironment(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// Being given at all is what makes an option win, even with an empty value: "--database="
// overrides ZARIMOK_DATABASE and goes back to SQLite.
QString pick(const QCommandLineParser &parser, const QCommandLineOption &option, const char *env,
             const QString &fallback)
{
    return parser.isSet(option) ? parser.value(option) : fromEnvironment(env, fallback);
}

// What an operator needs besides the options: where the service can be reached and how
// it ends.
QString helpFooter()
{
    return u"\nOn start it prints \"zarimok-server listening on <origin>\" on standard\n"
           "output; SIGINT or SIGTERM stops it. An option on the command line wins over\n"
           "its environment variable. See zarimok-server(1).\n"_s;
}

// Help and version also return no options, so the error flag is what tells a failure from a
// requested stop.
OptionsOutcome failure(const QString &message)
{
    return {std::nullopt, message, true};
}

} // namespace

// These values serve as initial settings, as fallbacks while parsing and as the comparison in
// usesDevelopmentCredentials(). The option descriptions below repeat them as text and have to be
// changed along with them.
LiveKitSettings LiveKitSettings::developmentDefaults()
{
    return {u"ws://127.0.0.1:7880"_s, u"devkey"_s, u"secret"_s};
}

bool LiveKitSettings::usesDevelopmentCredentials() const
{
    const LiveKitSettings dev = developmentDefaults();
    // One match is enough: a private key name combined with the default secret still counts. The
    // URL plays no part.
    return apiKey == dev.apiKey || apiSecret == dev.apiSecret;
}

OptionsOutcome parseServerOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Zarimok community service: REST interface and realtime gateway on one port."_s);
    const QCommandLineOption help = parser.addHelpOption();
    // Not addVersionOption(): QCommandLineParser would print and exit by itself, and the
    // caller decides where messages go.
    const QCommandLineOption version(u"version"_s, u"Displays version information."_s);
    const QCommandLineOption port(u"port"_s,
                                  u"Port to listen on; 0 picks a free one (env ZARIMOK_PORT, "
                                  "default 8787)."_s,
                                  u"port"_s);
    const QCommandLineOption bind(
        u"bind"_s, u"Address to listen on (env ZARIMOK_BIND, default 127.0.0.1)."_s, u"address"_s);
    const QCommandLineOption data(
        u"data"_s, u"Data folder (env ZARIMOK_DATA, default the user's data folder)."_s, u"dir"_s);
    const QCommandLineOption database(
        u"database"_s,
        u"PostgreSQL database shared by several instances, postgresql://user@host:port/name "
        "(env ZARIMOK_DATABASE, default SQLite in the data folder)."_s,
        u"url"_s);
    const QCommandLineOption liveKitUrl(
        u"livekit-url"_s, u"LiveKit server URL (env LIVEKIT_URL, default ws://127.0.0.1:7880)."_s,
        u"url"_s);
    const QCommandLineOption liveKitKey(
        u"livekit-key"_s, u"LiveKit API key (env LIVEKIT_API_KEY, default devkey)."_s, u"key"_s);
    const QCommandLineOption liveKitSecret(
        u"livekit-secret"_s, u"LiveKit API secret (env LIVEKIT_API_SECRET, default secret)."_s,
        u"secret"_s);
    const QCommandLineOption tlsCert(u"tls-cert"_s,
                                     u"PEM certificate file; with --tls-key serves HTTPS and WSS "
                                     "(env ZARIMOK_TLS_CERT)."_s,
                                     u"file"_s);
    const QCommandLineOption tlsKey(
        u"tls-key"_s, u"PEM private key file for --tls-cert (env ZARIMOK_TLS_KEY)."_s, u"file"_s);
    parser.addOptions({version, port, bind, data, database, liveKitUrl, liveKitKey, liveKitSecret,
                       tlsCert, tlsKey});

    // An unknown option or a missing value ends here, before help is considered, so "--help
    // --nonsense" reports the error.
    if (!parser.parse(arguments))
        return failure(parser.errorText());
    // Help and version come before the value checks, so "--help --port abc" still prints the help.
    if (parser.isSet(help))
        return {std::nullopt, parser.helpText() + helpFooter(), false};
    if (parser.isSet(version))
        return {std::nullopt, u"zarimok-server "_s + QCoreApplication::applicationVersion(), false};
    if (!parser.positionalArguments().isEmpty())
        return failure(u"Unexpected argument: "_s + parser.positionalArguments().constFirst());

    ServerOptions options;
    const QString portText = pick(parser, port, "ZARIMOK_PORT", u"8787"_s);
    bool portOk = false;
    // Parsing into a wider type keeps an oversized number intact for the range check; cast
    // directly to 16 bits, 70000 would become 4464. Text such as "abc", "-1" or an empty value
    // leaves portOk false, while 0 passes.
    const uint portValue = portText.toUInt(&portOk);
    if (!portOk || portValue > 65535)
        return failure(u"Invalid port: "_s + portText);
    options.port = quint16(portValue);

    options.bindText = pick(parser, bind, "ZARIMOK_BIND", u"127.0.0.1"_s);
    // setAddress() understands numeric addresses only and looks up no names, so this one name is
    // mapped by hand to 127.0.0.1. bindText keeps the text as given for messages and the origin.
    if (options.bindText == u"localhost"_s)
        options.bindAddress = QHostAddress(QHostAddress::LocalHost);
    else if (!options.bindAddress.setAddress(options.bindText))
        return failure(u"Invalid bind address: "_s + options.bindText);

    options.dataDir = pick(parser, data, "ZARIMOK_DATA",
                           QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // Reached when no standard location could be determined, or when "--data=" was passed.
    if (options.dataDir.isEmpty())
        return failure(u"No data folder: pass --data"_s);

    options.databaseUrl = pick(parser, database, "ZARIMOK_DATABASE", {});
    // The parsed result serves only as a check; the address is stored as text and handed on to the
    // database at start.
    if (!options.databaseUrl.isEmpty() && !DatabaseUrl::parse(options.databaseUrl))
        return failure(u"Invalid database address (postgresql://user@host:port/name): "_s +
                       options.databaseUrl);

    const LiveKitSettings dev = LiveKitSettings::developmentDefaults();
    options.liveKit.url = pick(parser, liveKitUrl, "LIVEKIT_URL", dev.url);
    options.liveKit.apiKey = pick(parser, liveKitKey, "LIVEKIT_API_KEY", dev.apiKey);
    options.liveKit.apiSecret = pick(parser, liveKitSecret, "LIVEKIT_API_SECRET", dev.apiSecret);

    options.tlsCertificateFile = pick(parser, tlsCert, "ZARIMOK_TLS_CERT", {});
    options.tlsKeyFile = pick(parser, tlsKey, "ZARIMOK_TLS_KEY", {});
    // Comparing the two tests for emptiness accepts both files or neither. They may come from
    // different sources, such as the certificate from the environment and the key from the command
    // line.
    if (options.tlsCertificateFile.isEmpty() != options.tlsKeyFile.isEmpty())
        return failure(u"--tls-cert and --tls-key go together"_s);

    return {options, {}, false};
}

} // namespace zarimok::server
