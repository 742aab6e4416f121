// What the server does with a data folder it must not use as it is: one another server has
// open, a database with damaged pages, an empty or foreign file. It refuses to start, says why,
// and leaves the file as it found it.
#include "DataFile.h"
#include "RestCall.h"
#include "ServerProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

QString databasePath(const QString &dataDir)
{
    return QDir(dataDir).filePath(u"zarimok.sqlite"_s);
}

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Overwrites one whole page of the database file, as a failing disk would.
bool damagePage(const QString &path, qint64 page, char filler)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(page * 4096))
        return false;
    return file.write(QByteArray(4096, filler)) == 4096;
}

qint64 pageCount(const QString &path)
{
    return QFile(path).size() / 4096;
}

} // namespace

class ServerDataFolderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondServerOnAFolderInUseIsRefused();
    void unusableDatabaseIsRefusedAndLeftAsItWas_data();
    void unusableDatabaseIsRefusedAndLeftAsItWas();
};

void ServerDataFolderTest::secondServerOnAFolderInUseIsRefused()
{
    ServerProcess first;
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    const TestAccount ali = registerUser(first.origin(), u"Ali"_s);
    QVERIFY(ali.isValid());

    QTemporaryDir logs;
    ServerProcess second({u"--data"_s, first.dataDir()});
    second.setLogFile(logs.filePath(u"second.log"_s));
    QVERIFY(!second.start());
    QVERIFY2(readAll(logs.filePath(u"second.log"_s))
                 .contains(u"another zarimok-server uses "_s + first.dataDir()),
             qPrintable(readAll(logs.filePath(u"second.log"_s))));
    // The first goes on serving.
    QCOMPARE(callRest(first.origin(), "GET", u"/users/me"_s, ali.token).status, 200);

    // The lock dies with its holder, however it ends, and the data is all there.
    QCOMPARE(::kill(pid_t(first.processId()), SIGKILL), 0);
    QTRY_VERIFY(!first.isRunning());
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    QCOMPARE(callRest(second.origin(), "GET", u"/users/me"_s, ali.token).status, 200);
}

void ServerDataFolderTest::unusableDatabaseIsRefusedAndLeftAsItWas_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("said");
    QTest::newRow("a page in the middle overwritten") << u"page"_s << u"is damaged"_s;
    QTest::newRow("the header overwritten") << u"header"_s << u"is damaged"_s;
    QTest::newRow("cut to zero length") << u"empty"_s << u"is empty"_s;
}

void ServerDataFolderTest::unusableDatabaseIsRefusedAndLeftAsItWas()
{
    QFETCH(QString, damage);
    QFETCH(QString, said);
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const TestAccount ali = registerUser(server.origin(), u"Ali"_s);
    QVERIFY(ali.isValid());
    server.stop();
    // Enough rows that the middle of the file is a page in use.
    QVERIFY(runOnDataFile(server.dataDir(),
                          u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                          " WHERE i < 2000)"
                          " INSERT INTO sessions (token_hash, user_id, created_at, last_used_at)"
                          " SELECT 'token-' || i, ?, '2026-01-01', '2026-01-01' FROM n"_s,
                          {ali.userId}));

    const QString path = databasePath(server.dataDir());
    if (damage == u"page") {
        QVERIFY(damagePage(path, pageCount(path) / 2, '\xff'));
    } else if (damage == u"header") {
        QVERIFY(damagePage(path, 0, 'x'));
    } else {
        QFile file(path);
        QVERIFY(file.resize(0));
    }
    const QByteArray before = digestOf(path);

    QTemporaryDir logs;
    server.setLogFile(logs.filePath(u"server.log"_s));
    QVERIFY(!server.start());
    const QString log = readAll(logs.filePath(u"server.log"_s));
    QVERIFY2(log.contains(u"the database "_s + path + u' ' + said), qPrintable(log));
    QCOMPARE(digestOf(path), before);
    // Still refused the second time: the first refusal made nothing of it.
    QVERIFY(!server.start());
    QCOMPARE(digestOf(path), before);
}

QTEST_GUILESS_MAIN(ServerDataFolderTest)
#include "tst_server_datafolder.moc"
