// The server's command line and environment: defaults, precedence and refusals.
#include "DatabaseUrl.h"
#include "ServerOptions.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::server;

class ServerOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void defaultsAreLoopbackAndTheDevelopmentMediaServer();
    void commandLineWinsOverEnvironment();
    void badOptionsAreRefused_data();
    void badOptionsAreRefused();
    void databaseAddressesAreRead_data();
    void databaseAddressesAreRead();
    void databaseComesFromTheEnvironment();

private:
    static OptionsOutcome parse(const QStringList &arguments)
    {
        // The program's name goes first, as in a real argument list, so the rows can list just the
        // options themselves.
        return parseServerOptions(QStringList{u"zarimok-server"_s} + arguments);
    }
};

void ServerOptionsTest::init()
{
    for (const char *name :
         {"ZARIMOK_PORT", "ZARIMOK_BIND", "ZARIMOK_DATA", "ZARIMOK_DATABASE", "LIVEKIT_URL",
          "LIVEKIT_API_KEY", "LIVEKIT_API_SECRET", "ZARIMOK_TLS_CERT", "ZARIMOK_TLS_KEY"})
        qunsetenv(name);
}

void ServerOptionsTest::defaultsAreLoopbackAndTheDevelopmentMediaServer()
{
    const OptionsOutcome outcome = parse({});
    QVERIFY2(outcome.options, qPrintable(outcome.message));
    QCOMPARE(outcome.options->port, 8787);
    QCOMPARE(outcome.options->bindAddress, QHostAddress(QHostAddress::LocalHost));
    QVERIFY(!outcome.options->dataDir.isEmpty());
    QCOMPARE(outcome.options->liveKit.url, u"ws://127.0.0.1:7880"_s);
    QCOMPARE(outcome.options->liveKit.apiKey, u"devkey"_s);
    QCOMPARE(outcome.options->liveKit.apiSecret, u"secret"_s);
    QVERIFY(outcome.options->liveKit.usesDevelopmentCredentials());
    QVERIFY(outcome.options->tlsCertificateFile.isEmpty());
}

void ServerOptionsTest::commandLineWinsOverEnvironment()
{
    // Port and key are given in both places, secret and data folder just here, and the address
    // just on the command line, so each source is seen filling in for the other.
    qputenv("ZARIMOK_PORT", "9000");
    qputenv("LIVEKIT_API_KEY", "envkey");
    qputenv("LIVEKIT_API_SECRET", "env-secret");
    qputenv("ZARIMOK_DATA", "/tmp/zarimok-env");
    const OptionsOutcome outcome =
        parse({u"--port"_s, u"0"_s, u"--livekit-key"_s, u"clikey"_s, u"--bind"_s, u"::1"_s});
    QVERIFY2(outcome.options, qPrintable(outcome.message));
    // An explicit 0 beats the 9000 from the environment; it is not taken for "not set".
    QCOMPARE(outcome.options->port, 0);
    QCOMPARE(outcome.options->bindAddress, QHostAddress(QHostAddress::LocalHostIPv6));
    QCOMPARE(outcome.options->dataDir, u"/tmp/zarimok-env"_s);
    QCOMPARE(outcome.options->liveKit.apiKey, u"clikey"_s);
    QCOMPARE(outcome.options->liveKit.apiSecret, u"env-secret"_s);
    // Neither the key nor the secret in effect is a default one any more.
    QVERIFY(!outcome.options->liveKit.usesDevelopmentCredentials());
}

void ServerOptionsTest::badOptionsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("port too large") << QStringList{u"--port"_s, u"70000"_s};
    QTest::newRow("port not a number") << QStringList{u"--port"_s, u"http"_s};
    QTest::newRow("bind not an address") << QStringList{u"--bind"_s, u"example.org"_s};
    QTest::newRow("certificate without key") << QStringList{u"--tls-cert"_s, u"cert.pem"_s};
    QTest::newRow("unknown option") << QStringList{u"--verbose"_s};
    QTest::newRow("stray argument") << QStringList{u"8787"_s};
    QTest::newRow("database not PostgreSQL") << QStringList{u"--database"_s, u"/var/db.sqlite"_s};
    QTest::newRow("database without a name")
        << QStringList{u"--database"_s, u"postgresql://db.example.org:5432/"_s};
}

void ServerOptionsTest::badOptionsAreRefused()
{
    QFETCH(QStringList, arguments);
    const OptionsOutcome outcome = parse(arguments);
    // A refusal has three marks: no options, the error flag and a text to show.
    QVERIFY(!outcome.options);
    QVERIFY(outcome.isError);
    QVERIFY(!outcome.message.isEmpty());
}

void ServerOptionsTest::databaseAddressesAreRead_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("options");
    QTest::newRow("host, port and user")
        << u"postgresql://zarimok@db.example.org:6432/topluluk"_s << u"db.example.org"_s << 6432
        << u"zarimok"_s << QString() << u"topluluk"_s << QString();
    QTest::newRow("password with escapes")
        << u"postgres://ali:p%40ss%2Fw@10.0.0.5/zarimok"_s << u"10.0.0.5"_s << -1 << u"ali"_s
        << u"p@ss/w"_s << u"zarimok"_s << QString();
    QTest::newRow("socket folder and user in the query")
        << u"postgresql:///zarimok?host=/run/postgresql&user=zarimok"_s << u"/run/postgresql"_s
        << -1 << u"zarimok"_s << QString() << u"zarimok"_s << QString();
    QTest::newRow("other keys reach libpq")
        << u"postgresql://db/zarimok?sslmode=verify-full&connect_timeout=5"_s << u"db"_s << -1
        << QString() << QString() << u"zarimok"_s << u"sslmode=verify-full;connect_timeout=5"_s;
}

void ServerOptionsTest::databaseAddressesAreRead()
{
    QFETCH(QString, address);
    const OptionsOutcome outcome = parse({u"--database"_s, address});
    QVERIFY2(outcome.options, qPrintable(outcome.message));
    QCOMPARE(outcome.options->databaseUrl, address);
    const std::optional<DatabaseUrl> url = DatabaseUrl::parse(address);
    QVERIFY(url);
    QTEST(url->host, "host");
    QTEST(url->port, "port");
    QTEST(url->user, "user");
    QTEST(url->password, "password");
    QTEST(url->name, "name");
    QTEST(url->connectOptions, "options");
}

void ServerOptionsTest::databaseComesFromTheEnvironment()
{
    QVERIFY(parse({}).options->databaseUrl.isEmpty()); // SQLite in the data folder
    qputenv("ZARIMOK_DATABASE", "postgresql://db/env");
    QCOMPARE(parse({}).options->databaseUrl, u"postgresql://db/env"_s);
    QCOMPARE(parse({u"--database"_s, u"postgresql://db/cli"_s}).options->databaseUrl,
             u"postgresql://db/cli"_s);
}

QTEST_GUILESS_MAIN(ServerOptionsTest)
#include "tst_server_options.moc"
