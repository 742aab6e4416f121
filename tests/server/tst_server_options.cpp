// The server's command line and environment: defaults, precedence and refusals.
#include "ServerOptions.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::server;

// Parsing runs inside the test process and no server is started. Because parseServerOptions also
// looks at the process environment, each slot depends on init() having cleared it.
class ServerOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void defaultsAreLoopbackAndTheDevelopmentMediaServer();
    void commandLineWinsOverEnvironment();
    void badOptionsAreRefused_data();
    void badOptionsAreRefused();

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
    // Qt Test calls init() before each slot and each data row. Variables set by
    // commandLineWinsOverEnvironment, or by the shell that started the test, would otherwise leak
    // into the defaults. A new environment variable of the server belongs in this list too.
    for (const char *name :
         {"ZARIMOK_PORT", "ZARIMOK_BIND", "ZARIMOK_DATA", "LIVEKIT_URL", "LIVEKIT_API_KEY",
          "LIVEKIT_API_SECRET", "ZARIMOK_TLS_CERT", "ZARIMOK_TLS_KEY"})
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
    // A port has 16 bits, so 65535 is the largest one.
    QTest::newRow("port too large") << QStringList{u"--port"_s, u"70000"_s};
    QTest::newRow("port not a number") << QStringList{u"--port"_s, u"http"_s};
    // A host name is refused; the option takes a literal IP address.
    QTest::newRow("bind not an address") << QStringList{u"--bind"_s, u"example.org"_s};
    QTest::newRow("certificate without key") << QStringList{u"--tls-cert"_s, u"cert.pem"_s};
    QTest::newRow("unknown option") << QStringList{u"--verbose"_s};
    // The number would be a valid port after --port, but it has no meaning on its own.
    QTest::newRow("stray argument") << QStringList{u"8787"_s};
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

QTEST_GUILESS_MAIN(ServerOptionsTest)
#include "tst_server_options.moc"
