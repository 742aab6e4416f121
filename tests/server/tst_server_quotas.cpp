// The counts no person reaches and a script would: rooms per community, communities per user,
// members per community, invite codes per community. Each is refused at its boundary with a
// line the user can read, and everything below it still works.
#include "DataFile.h"
#include "ServerScenario.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

// Accounts nobody signs in with, `filler-1` to `filler-N`, straight into the data file: ten
// thousand registrations would cost ten thousand password hashes.
bool addFillerUsers(const QString &dataDir, int count)
{
    return runOnDataFile(dataDir,
                         u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                         " WHERE i < ?)"
                         " INSERT INTO users (id, username, email, email_key, password_hash,"
                         " created_at) SELECT 'filler-' || i, 'Dolgu ' || i,"
                         " 'dolgu' || i || '@example.com', 'dolgu' || i || '@example.com', 'x',"
                         " '2026-01-01T00:00:00.000Z' FROM n"_s,
                         {count});
}

} // namespace

class ServerQuotasTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roomsStopAtTwoHundredPerCommunity();
    void inviteCodesStopAtAHundredAndTheNewestIsGivenAgain();
    void membershipsStopAtAHundredPerUser();
    void membersStopAtTenThousandPerCommunity();
};

void ServerQuotasTest::roomsStopAtTwoHundredPerCommunity()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const Scenario scenario{server.origin()};
    const TestAccount owner = registerUser(server.origin(), u"Kurucu"_s);
    const QString channel = scenario.createChannel(owner, u"Kalabalık"_s);
    QString lastRoom;
    for (int i = 1; i <= 200; ++i) {
        lastRoom =
            scenario.createRoom(owner, channel, u"oda %1"_s.arg(i), i % 2 ? u"TEXT"_s : u"VOICE"_s);
        QVERIFY(!lastRoom.isEmpty());
    }
    const QString path = u"/channels/%1/sub-channels"_s.arg(channel);
    const QJsonObject oneMore{{u"name"_s, u"oda 201"_s}, {u"kind"_s, u"TEXT"_s}};
    const RestResult refused = callRest(server.origin(), "POST", path, owner.token, oneMore);
    QCOMPARE(refused.status, 409);
    QCOMPARE(refused.error(), u"Bir üst kanalda en fazla 200 oda olabilir"_s);
    QCOMPARE(scenario.channelDetail(owner, channel)[u"rooms"_s].toArray().size(), 200);

    // A deleted room makes its place free again.
    QCOMPARE(callRest(server.origin(), "DELETE", path + u'/' + lastRoom, owner.token).status, 204);
    QCOMPARE(callRest(server.origin(), "POST", path, owner.token, oneMore).status, 201);
}

void ServerQuotasTest::inviteCodesStopAtAHundredAndTheNewestIsGivenAgain()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const Scenario scenario{server.origin()};
    const TestAccount owner = registerUser(server.origin(), u"Kurucu"_s);
    const QString channel = scenario.createChannel(owner, u"Davetli"_s);
    const QString other = scenario.createChannel(owner, u"Öteki"_s);
    const QString firstCode = scenario.inviteCode(owner, channel);
    QString lastCode;
    for (int i = 2; i <= 100; ++i) {
        lastCode = scenario.inviteCode(owner, channel);
        QVERIFY(!lastCode.isEmpty());
    }

    // Beyond the limit no code is made: the newest one is handed out again, and it still
    // lets people in, so the community can always invite.
    const RestResult again =
        callRest(server.origin(), "POST", u"/channels/%1/invites"_s.arg(channel), owner.token);
    QCOMPARE(again.status, 200);
    QCOMPARE(again.json.toObject().value(u"code"_s).toString(), lastCode);
    const TestAccount guest = registerUser(server.origin(), u"Konuk"_s);
    scenario.join(guest, lastCode);
    const TestAccount early = registerUser(server.origin(), u"Erken"_s);
    scenario.join(early, firstCode);
    // The limit is the community's own.
    QVERIFY(!scenario.inviteCode(owner, other).isEmpty());
}

void ServerQuotasTest::membershipsStopAtAHundredPerUser()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const TestAccount owner = registerUser(server.origin(), u"Kurucu"_s);
    const TestAccount joiner = registerUser(server.origin(), u"Gezgin"_s);
    Scenario scenario{server.origin()};
    const QString first = scenario.createChannel(owner, u"Birinci"_s);
    const QString second = scenario.createChannel(owner, u"İkinci"_s);
    const QString firstCode = scenario.inviteCode(owner, first);
    const QString secondCode = scenario.inviteCode(owner, second);

    // 98 communities of somebody else's, with the joiner in each.
    server.stop();
    QVERIFY(addFillerUsers(server.dataDir(), 1));
    QVERIFY(runOnDataFile(server.dataDir(),
                          u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                          " WHERE i < 98)"
                          " INSERT INTO channels (id, name, owner_id, created_at)"
                          " SELECT 'filler-channel-' || i, 'Dolgu ' || i, 'filler-1',"
                          " '2026-01-01T00:00:00.000Z' FROM n"_s));
    QVERIFY(runOnDataFile(server.dataDir(),
                          u"INSERT INTO members (channel_id, user_id, role)"
                          " SELECT id, ?, 'member' FROM channels WHERE owner_id = 'filler-1'"_s,
                          {joiner.userId}));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    scenario.origin = server.origin();

    // The 99th by joining, the 100th by founding one; then neither.
    scenario.join(joiner, firstCode);
    QVERIFY(!scenario.createChannel(joiner, u"Kendi"_s).isEmpty());
    const RestResult refusedJoin =
        callRest(server.origin(), "POST", u"/invites/%1/join"_s.arg(secondCode), joiner.token);
    QCOMPARE(refusedJoin.status, 409);
    QCOMPARE(refusedJoin.error(), u"En fazla 100 üst kanalda bulunabilirsin"_s);
    const RestResult refusedCreate = callRest(server.origin(), "POST", u"/channels"_s, joiner.token,
                                              QJsonObject{{u"name"_s, u"Bir daha"_s}});
    QCOMPARE(refusedCreate.status, 409);
    QCOMPARE(refusedCreate.error(), u"En fazla 100 üst kanalda bulunabilirsin"_s);
    QCOMPARE(callRest(server.origin(), "GET", u"/channels"_s, joiner.token).json.toArray().size(),
             100);
    // Joining one he is in already changes nothing and is no error.
    scenario.join(joiner, firstCode);
}

void ServerQuotasTest::membersStopAtTenThousandPerCommunity()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const TestAccount owner = registerUser(server.origin(), u"Kurucu"_s);
    const TestAccount last = registerUser(server.origin(), u"Sonuncu"_s);
    const TestAccount late = registerUser(server.origin(), u"Geciken"_s);
    Scenario scenario{server.origin()};
    const QString channel = scenario.createChannel(owner, u"Meydan"_s);
    const QString code = scenario.inviteCode(owner, channel);

    // The owner and 9,998 others: one place left.
    server.stop();
    QVERIFY(addFillerUsers(server.dataDir(), 9'998));
    QVERIFY(runOnDataFile(server.dataDir(),
                          u"INSERT INTO members (channel_id, user_id, role)"
                          " SELECT ?, id, 'member' FROM users WHERE id LIKE 'filler-%'"_s,
                          {channel}));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    scenario.origin = server.origin();

    scenario.join(last, code);
    const RestResult refused =
        callRest(server.origin(), "POST", u"/invites/%1/join"_s.arg(code), late.token);
    QCOMPARE(refused.status, 409);
    QCOMPARE(refused.error(), u"Bu üst kanal dolu, en fazla 10.000 üye olabilir"_s);
    QCOMPARE(scenario.channelDetail(owner, channel)[u"members"_s].toArray().size(), 10'000);
    // A member who follows the code again is still let in.
    scenario.join(last, code);
    QCOMPARE(callRest(server.origin(), "GET", u"/channels/%1"_s.arg(channel), late.token).status,
             403);
}

QTEST_GUILESS_MAIN(ServerQuotasTest)
#include "tst_server_quotas.moc"
