// The token store against a real secret service: gnome-keyring in a private D-Bus session
// (tests/support/with-keyring.sh), or none at all (ZARIMOK_KEYRING=none).
#include "TokenStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDateTime>
#include <QLoggingCategory>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <dlfcn.h>

using namespace zarimok;
using namespace Qt::StringLiterals;

namespace {

bool keyringExpected()
{
    return qEnvironmentVariable("ZARIMOK_KEYRING") != u"none"_s;
}

// Every message the test process logs, to prove the token never reaches one.
QStringList g_logged;
QtMessageHandler g_previousHandler = nullptr;
void recordLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_logged.append(message);
    g_previousHandler(type, context, message);
}

QVariant answer(QSignalSpy &spy)
{
    if (!spy.wait(10000) && spy.isEmpty())
        return u"<no answer>"_s;
    return spy.takeFirst().at(0);
}

// The private session's secret service, taken away and brought back as a crash and a
// restart of the keyring daemon would. The daemon started by tests/support/with-keyring.sh
// hands over to one of ours (--replace), so the test stops only a process it started.
class TestKeyring
{
public:
    ~TestKeyring()
    {
        if (m_daemon)
            m_daemon->kill();
    }

    bool stop()
    {
        if (!takeOver())
            return false;
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(10000))
            return false;
        m_daemon.reset();
        return QTest::qWaitFor([] { return owner().isEmpty(); }, 10000);
    }

    // Starts a daemon on the same keyring files, unlocked with the keyring's password.
    bool start()
    {
        if (!takeOver())
            return false;
        // libsecret keeps one connection and one secret-transfer session per process and
        // never notices that the daemon holding that session is gone; a restarted program
        // starts afresh, and so does this one.
        void *libsecret = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!libsecret)
            return false;
        using Disconnect = void (*)();
        const auto disconnect =
            reinterpret_cast<Disconnect>(dlsym(libsecret, "secret_service_disconnect"));
        if (disconnect)
            disconnect();
        dlclose(libsecret);
        return disconnect != nullptr;
    }

private:
    static QString owner()
    {
        const QDBusReply<QString> reply =
            QDBusConnection::sessionBus().interface()->serviceOwner(u"org.freedesktop.secrets"_s);
        return reply.isValid() ? reply.value() : QString();
    }

    bool takeOver()
    {
        const QString before = owner();
        m_daemon = std::make_unique<QProcess>();
        m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon->setStandardOutputFile(QProcess::nullDevice());
        m_daemon->start(u"gnome-keyring-daemon"_s, {u"--replace"_s, u"--foreground"_s,
                                                    u"--unlock"_s, u"--components=secrets"_s});
        if (!m_daemon->waitForStarted(10000))
            return false;
        // The password tests/support/with-keyring.sh made the keyring with.
        m_daemon->write("zarimok-test-keyring");
        m_daemon->closeWriteChannel();
        return QTest::qWaitFor(
            [before] {
                const QString now = owner();
                return !now.isEmpty() && now != before;
            },
            10000);
    }

    std::unique_ptr<QProcess> m_daemon;
};

} // namespace

class TokenStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void nothingStoredLoadsEmpty();
    void savedTokenSurvivesANewStore();
    void clearRemovesTheToken();
    void operationsRunInTheOrderAsked();
    void tokenNeverReachesTheLog();
    void failedRemovalIsDueUntilANewTokenIsStored_data();
    void failedRemovalIsDueUntilANewTokenIsStored();

private:
    QString m_service;
    int m_counter = 0;
    // Lives as long as the test case: the daemon it restarts serves the tests after it.
    TestKeyring m_keyring;
};

void TokenStoreTest::initTestCase()
{
    // Everything the store says, debug lines included.
    QLoggingCategory::setFilterRules(u"zarimok.app.tokenstore.debug=true"_s);
    g_previousHandler = qInstallMessageHandler(recordLog);
}

void TokenStoreTest::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

void TokenStoreTest::init()
{
    m_service = u"ZarimokStoreTest-%1"_s.arg(++m_counter);
}

void TokenStoreTest::nothingStoredLoadsEmpty()
{
    TokenStore store(m_service);
    QSignalSpy loaded(&store, &TokenStore::loaded);
    store.load();
    QCOMPARE(answer(loaded).toString(), QString());
}

void TokenStoreTest::savedTokenSurvivesANewStore()
{
    const QString token = u"tok-ğüşiöç-%1"_s.arg(QDateTime::currentMSecsSinceEpoch());
    {
        TokenStore store(m_service);
        QSignalSpy saved(&store, &TokenStore::saved);
        store.save(token);
        QCOMPARE(answer(saved).toBool(), keyringExpected());
        QCOMPARE(store.isPersistent(), keyringExpected());
    }
    // As after a restart: a new store reads what the old one wrote, or nothing at all when
    // there is no secret service to keep it.
    TokenStore reopened(m_service);
    QSignalSpy loaded(&reopened, &TokenStore::loaded);
    reopened.load();
    QCOMPARE(answer(loaded).toString(), keyringExpected() ? token : QString());
}

void TokenStoreTest::clearRemovesTheToken()
{
    TokenStore store(m_service);
    QSignalSpy saved(&store, &TokenStore::saved);
    QSignalSpy cleared(&store, &TokenStore::cleared);
    QSignalSpy loaded(&store, &TokenStore::loaded);

    store.save(u"to-be-removed"_s);
    QCOMPARE(answer(saved).toBool(), keyringExpected());
    store.clear();
    QCOMPARE(answer(cleared).toBool(), true);
    store.load();
    QCOMPARE(answer(loaded).toString(), QString());

    // Clearing when nothing is stored is not a failure.
    store.clear();
    QCOMPARE(answer(cleared).toBool(), true);
}

void TokenStoreTest::operationsRunInTheOrderAsked()
{
    // Asked back to back without waiting, as a sign-out right after a sign-in does.
    TokenStore store(m_service);
    QSignalSpy loaded(&store, &TokenStore::loaded);
    QSignalSpy cleared(&store, &TokenStore::cleared);
    store.save(u"first"_s);
    store.clear();
    store.save(u"second"_s);
    store.load();
    QCOMPARE(answer(loaded).toString(), keyringExpected() ? u"second"_s : QString());
    QCOMPARE(cleared.count(), 1);
}

void TokenStoreTest::tokenNeverReachesTheLog()
{
    const QString token = u"very-secret-session-token-4711"_s;
    g_logged.clear();
    TokenStore store(m_service);
    QSignalSpy saved(&store, &TokenStore::saved);
    QSignalSpy loaded(&store, &TokenStore::loaded);
    store.save(token);
    answer(saved);
    store.load();
    answer(loaded);
    QVERIFY(!g_logged.isEmpty());
    for (const QString &line : std::as_const(g_logged))
        QVERIFY2(!line.contains(token), qPrintable(line));
    if (!keyringExpected()) {
        // The user's session goes on, but somebody reading the log learns why it will not
        // survive a restart.
        const bool explained =
            std::any_of(g_logged.cbegin(), g_logged.cend(),
                        [](const QString &l) { return l.contains(u"No secret service"_s); });
        QVERIFY(explained);
    }
}

void TokenStoreTest::failedRemovalIsDueUntilANewTokenIsStored_data()
{
    // What the user does between the removal that failed and the next start.
    QTest::addColumn<QString>("nextSignIn");
    QTest::addColumn<QString>("loadedAtNextStart");

    QTest::newRow("nothing: the signed-out token is never read") << QString() << QString();
    QTest::newRow("signs in again: the new token survives the restart")
        << u"token-of-the-next-sign-in"_s << u"token-of-the-next-sign-in"_s;
}

void TokenStoreTest::failedRemovalIsDueUntilANewTokenIsStored()
{
    if (!keyringExpected())
        QSKIP("Without a secret service nothing is stored, so no removal can fail.");
    QFETCH(QString, nextSignIn);
    QFETCH(QString, loadedAtNextStart);

    TestKeyring &keyring = m_keyring;
    {
        TokenStore store(m_service);
        QSignalSpy saved(&store, &TokenStore::saved);
        QSignalSpy cleared(&store, &TokenStore::cleared);
        store.save(u"token-signed-out-of"_s);
        QCOMPARE(answer(saved).toBool(), true);

        QVERIFY(keyring.stop());
        auto restart = qScopeGuard([&keyring] { keyring.start(); });
        store.clear();
        QCOMPARE(answer(cleared).toBool(), false);
        QVERIFY(store.isRemovalPending());
        QVERIFY(keyring.start());
        restart.dismiss();

        if (!nextSignIn.isEmpty()) {
            store.save(nextSignIn);
            QCOMPARE(answer(saved).toBool(), true);
            QVERIFY(!store.isRemovalPending());
        }
    }

    TokenStore nextStart(m_service);
    QSignalSpy loaded(&nextStart, &TokenStore::loaded);
    nextStart.load();
    QCOMPARE(answer(loaded).toString(), loadedAtNextStart);
    QVERIFY(!nextStart.isRemovalPending());
    // Whatever the start decided stays decided: the start after it reads the same.
    nextStart.load();
    QCOMPARE(answer(loaded).toString(), loadedAtNextStart);
}

QTEST_GUILESS_MAIN(TokenStoreTest)
#include "tst_tokenstore.moc"
