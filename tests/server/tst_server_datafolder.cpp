// What the server does with a data folder it must not use as it is: one another server has
// open. It refuses to start and says why.
#include "RestCall.h"
#include "ServerProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class ServerDataFolderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondServerOnAFolderInUseIsRefused();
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

QTEST_GUILESS_MAIN(ServerDataFolderTest)
#include "tst_server_datafolder.moc"
