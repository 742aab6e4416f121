// What the server keeps in its data folder across a restart, and how it treats a folder it
// cannot read.
#include "DataFile.h"
#include "ServerScenario.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

// Each slot starts a ServerProcess of its own, because both stop it midway and one of them edits
// its database file.
class ServerRestartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void communitiesMessagesAndReadMarksSurviveARestart();
    void aFolderFromANewerServerIsRefused();
};

void ServerRestartTest::communitiesMessagesAndReadMarksSurviveARestart()
{
    // The test builds its state through the public API, takes snapshots, restarts the server and
    // compares the same calls again.
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Scenario scenario{server.origin()};
    const TestAccount ali = registerUser(server.origin(), u"Ali"_s);
    const TestAccount veli = registerUser(server.origin(), u"Veli"_s);
    const QString channel = scenario.createChannel(ali, u"Kalıcı"_s);
    const QString text = scenario.createRoom(ali, channel, u"genel"_s, u"TEXT"_s);
    const QString voice = scenario.createRoom(ali, channel, u"sesli"_s, u"VOICE"_s);
    const QString code = scenario.inviteCode(ali, channel);
    scenario.join(veli, code);
    scenario.setRole(ali, channel, veli, u"admin"_s);
    scenario.sendMessage(ali, text, u"bir"_s);
    // Veli's mark falls between "bir" and "iki", so exactly one message must count as unread after
    // the restart.
    QCOMPARE(callRest(server.origin(), "POST", u"/channels/%1/read"_s.arg(text), veli.token).status,
             204);
    scenario.sendMessage(ali, text, u"iki"_s);
    const QString dm = scenario.openDm(veli, ali);
    QCOMPARE(callRest(server.origin(), "POST", u"/dms/%1/messages"_s.arg(dm), veli.token,
                      QJsonObject{{u"content"_s, u"özel"_s}})
                 .status,
             201);
    // Both snapshots are taken after the last write. Anything written between here and the restart
    // would make them differ for the wrong reason.
    const QJsonObject before = scenario.channelDetail(veli, channel);
    const QJsonValue messagesBefore =
        callRest(server.origin(), "GET", u"/channels/%1/messages"_s.arg(text), veli.token).json;

    QVERIFY2(server.restart(), qPrintable(server.errorString()));
    // The scenario holds its own copy of the origin, which has to be renewed after a restart. The
    // tokens are the old ones, so logins must survive as well.
    scenario.origin = server.origin();

    const QJsonObject after = scenario.channelDetail(veli, channel);
    QCOMPARE(after, before);
    // Equal snapshots could still be wrong in the same way, so unread count, room kind and role
    // are also checked against fixed values.
    QCOMPARE(findById(after[u"rooms"_s], text)[u"unreadCount"_s].toInt(), 1);
    QCOMPARE(findById(after[u"rooms"_s], voice)[u"kind"_s].toString(), u"VOICE"_s);
    QCOMPARE(findById(after[u"members"_s], veli.userId)[u"role"_s].toString(), u"admin"_s);
    QCOMPARE(
        callRest(server.origin(), "GET", u"/channels/%1/messages"_s.arg(text), veli.token).json,
        messagesBefore);
    QCOMPARE(idsOf(callRest(server.origin(), "GET", u"/dms"_s, ali.token).json), QStringList{dm});
    QCOMPARE(callRest(server.origin(), "GET", u"/dms/%1/messages"_s.arg(dm), ali.token)
                 .json.toArray()
                 .first()[u"content"_s]
                 .toString(),
             u"özel"_s);
    // The invite still works, and the owner limit still counts the old communities.
    const TestAccount ayse = registerUser(server.origin(), u"Ayşe"_s);
    scenario.join(ayse, code);
    // Members are expected in this order: the owner, then Veli, then Ayşe, who joined after the
    // restart with the old code.
    QCOMPARE(idsOf(scenario.channelDetail(ayse, channel)[u"members"_s]),
             (QStringList{ali.userId, veli.userId, ayse.userId}));
    // Ali already owns one community from before the restart. The second is allowed and the third
    // gets 409; had the server forgotten the first, the third would pass.
    QVERIFY(!scenario.createChannel(ali, u"İkinci"_s).isEmpty());
    QCOMPARE(callRest(server.origin(), "POST", u"/channels"_s, ali.token,
                      QJsonObject{{u"name"_s, u"Üçüncü"_s}})
                 .status,
             409);
}

void ServerRestartTest::aFolderFromANewerServerIsRefused()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const TestAccount ali = registerUser(server.origin(), u"Ali"_s);
    QVERIFY(ali.isValid());
    server.stop();
    const int version = schemaVersionOnDataFile(server.dataDir());
    QVERIFY(version > 0);
    QVERIFY(setSchemaVersionOnDataFile(server.dataDir(), 999));
    // Refusing beats guessing at tables it does not know.
    QVERIFY(!server.start());
    QVERIFY(setSchemaVersionOnDataFile(server.dataDir(), version));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QCOMPARE(callRest(server.origin(), "GET", u"/users/me"_s, ali.token).status, 200);
}

QTEST_GUILESS_MAIN(ServerRestartTest)
#include "tst_server_restart.moc"
