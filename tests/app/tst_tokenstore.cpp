// The token store against a real secret service: gnome-keyring in a private D-Bus session
// (tests/support/with-keyring.sh), or none at all (ZARIMOK_KEYRING=none).
#include "TokenStore.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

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

private:
    QString m_service;
    int m_counter = 0;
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

QTEST_GUILESS_MAIN(TokenStoreTest)
#include "tst_tokenstore.moc"
