// Membership as the server keeps it live: joins, role changes, leaving and removal, and the
// deletion of a community, each told over the gateway to the community's members only.
//
// "Nothing arrived" is shown by the echo of a later frame: the server handles one request or
// frame at a time, so whatever an earlier one sent has arrived by then.
#include "GatewayProbe.h"
#include "ServerScenario.h"

#include <QJsonArray>
#include <QTest>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

// Ali owns the community; Veli and Ayşe are members, Ayşe an admin; Osman has his own.
struct Crew : Neighbourhood
{
    QString voice;
};

// Builds the member object as join and update frames carry it. The tests compare whole frames, so
// a field added to or dropped from the server's member object fails them until it is mirrored
// here.
QJsonObject member(const TestAccount &account, const QString &role)
{
    return {{u"id"_s, account.userId}, {u"username"_s, account.username}, {u"role"_s, role}};
}

} // namespace

// The tests share one server process but not a community: each calls makeCrew() for its own, so a
// departure or deletion in one cannot disturb the next. Three of them connect probes, change
// membership over REST and compare the frames that arrive, with Osman as the outsider who must
// hear nothing. The table of role rules looks at REST replies alone.
class ServerMembershipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void joinAndRoleChangeReachEveryMember();
    void leavingEndsVoiceAndMembershipForEverybody();
    void removalFollowsTheRoleRules_data();
    void removalFollowsTheRoleRules();
    void deletedCommunityIsAnnouncedToItsMembers();

private:
    Crew makeCrew();
    std::unique_ptr<GatewayProbe> connectAs(const TestAccount &user);
    // Sends a message in `roomId` from `probe` and waits for its echo there.
    bool sync(GatewayProbe &probe, const QString &roomId);
    RestResult removeMember(const TestAccount &by, const QString &channelId, const QString &userId);

    ServerProcess m_server;
    Scenario m_scenario;
};

void ServerMembershipTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    // Set once start() has succeeded. A failed start returns from initTestCase() early, and Qt
    // Test then skips the tests.
    m_scenario.origin = m_server.origin();
}

Crew ServerMembershipTest::makeCrew()
{
    Crew crew{m_scenario.neighbourhood({u"Sesli"_s}), {}};
    crew.voice = crew.voiceRooms.value(0);
    // Ayşe becomes admin before a test connects its probes, so the frame for this change is not
    // waiting in a queue when the test looks for a MEMBER_UPDATE of its own.
    m_scenario.setRole(crew.ali, crew.channel, crew.ayse, u"admin"_s);
    return crew;
}

std::unique_ptr<GatewayProbe> ServerMembershipTest::connectAs(const TestAccount &user)
{
    return identifiedProbe(m_server.gatewayUrl(), user.token);
}

bool ServerMembershipTest::sync(GatewayProbe &probe, const QString &roomId)
{
    return syncThroughEcho(probe, roomId);
}

RestResult ServerMembershipTest::removeMember(const TestAccount &by, const QString &channelId,
                                              const QString &userId)
{
    return callRest(m_server.origin(), "DELETE",
                    u"/channels/%1/members/%2"_s.arg(channelId, userId), by.token);
}

void ServerMembershipTest::joinAndRoleChangeReachEveryMember()
{
    const Crew crew = makeCrew();
    auto ali = connectAs(crew.ali);
    auto veli = connectAs(crew.veli);
    auto osman = connectAs(crew.osman);
    QVERIFY(ali && veli && osman);

    const TestAccount newcomer = registerNumbered(m_server.origin(), u"Zeynep"_s);
    // Connected before she joins, so that her own probe can be held to receive the news of her
    // arrival too.
    auto zeynep = connectAs(newcomer);
    QVERIFY(zeynep);
    m_scenario.join(newcomer, m_scenario.inviteCode(crew.veli, crew.channel));
    const QJsonObject joined =
        gatewayFrame(u"MEMBER_JOIN"_s, {{u"channelId"_s, crew.channel},
                                        {u"member"_s, member(newcomer, u"member"_s)}});
    for (GatewayProbe *probe : {ali.get(), veli.get(), zeynep.get()})
        QCOMPARE(probe->waitFor(u"MEMBER_JOIN"_s), joined);

    // Joining again changes nothing, so nobody hears of it.
    m_scenario.join(newcomer, m_scenario.inviteCode(crew.veli, crew.channel));
    // The promotion doubles as a marker for the repeated join before it: once its frame is here, a
    // second MEMBER_JOIN would already be queued. waitFor() took the first one out, hence
    // pending() must be empty below.
    m_scenario.setRole(crew.ali, crew.channel, newcomer, u"admin"_s);
    const QJsonObject promoted =
        gatewayFrame(u"MEMBER_UPDATE"_s,
                     {{u"channelId"_s, crew.channel}, {u"member"_s, member(newcomer, u"admin"_s)}});
    for (GatewayProbe *probe : {ali.get(), veli.get(), zeynep.get()}) {
        QCOMPARE(probe->waitFor(u"MEMBER_UPDATE"_s), promoted);
        QVERIFY(probe->pending(u"MEMBER_JOIN"_s).isEmpty());
    }

    QVERIFY(sync(*osman, crew.osmanText));
    QVERIFY(osman->pending(u"MEMBER_JOIN"_s).isEmpty());
    QVERIFY(osman->pending(u"MEMBER_UPDATE"_s).isEmpty());
}

void ServerMembershipTest::leavingEndsVoiceAndMembershipForEverybody()
{
    const Crew crew = makeCrew();
    auto ali = connectAs(crew.ali);
    auto veli = connectAs(crew.veli);
    auto ayse = connectAs(crew.ayse);
    auto osman = connectAs(crew.osman);
    QVERIFY(ali && veli && ayse && osman);
    veli->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voice}}));
    // Frames and REST calls use separate connections. Seeing the join at Ali proves the server has
    // handled it before the DELETE goes out; without the wait the removal could come first and no
    // VOICE_LEAVE follow.
    QVERIFY(ali->waitFor(u"VOICE_JOIN"_s));

    // Leaving is the same request as removal, with the caller's own id as target.
    QCOMPARE(removeMember(crew.veli, crew.channel, crew.veli.userId).status, 204);
    const QJsonObject left = gatewayFrame(
        u"MEMBER_LEAVE"_s, {{u"channelId"_s, crew.channel}, {u"userId"_s, crew.veli.userId}});
    // Veli is in the list too: the one who leaves is told of it himself.
    for (GatewayProbe *probe : {ali.get(), ayse.get(), veli.get()}) {
        const std::optional<QJsonObject> voiceLeave = probe->waitFor(u"VOICE_LEAVE"_s);
        // Must stay ahead of the dereferences: with no frame the optional is empty, and QVERIFY
        // returns from the test.
        QVERIFY(voiceLeave);
        QCOMPARE((*voiceLeave)[u"userId"_s].toString(), crew.veli.userId);
        QCOMPARE((*voiceLeave)[u"channelId"_s].toString(), crew.voice);
        QCOMPARE(probe->waitFor(u"MEMBER_LEAVE"_s), left);
    }

    // He is gone from the list and from what the community says next.
    const QJsonObject detail = m_scenario.channelDetail(crew.ali, crew.channel);
    QVERIFY(!idsOf(detail[u"members"_s]).contains(crew.veli.userId));
    QCOMPARE(
        callRest(m_server.origin(), "GET", u"/channels/%1"_s.arg(crew.channel), crew.veli.token)
            .status,
        403);
    QVERIFY(sync(*ali, crew.text));
    // This join has two uses. It must be refused, since he is no longer a member, and the ERROR
    // that answers it shows that anything the message before it had sent him would be queued by
    // now.
    veli->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voice}}));
    QVERIFY(veli->waitFor(u"ERROR"_s));
    QVERIFY(veli->pending(u"MESSAGE_CREATE"_s).isEmpty());

    QVERIFY(sync(*osman, crew.osmanText));
    QVERIFY(osman->pending(u"MEMBER_LEAVE"_s).isEmpty());
    QVERIFY(osman->pending(u"VOICE_LEAVE"_s).isEmpty());
}

void ServerMembershipTest::removalFollowsTheRoleRules_data()
{
    // `by` and `target` are keys of the `cast` table in the test. An empty `error` goes with 204,
    // where the reply has no error text.
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("owner removes a member") << u"ali"_s << u"veli"_s << 204 << QString();
    QTest::newRow("owner removes an admin") << u"ali"_s << u"ayse"_s << 204 << QString();
    QTest::newRow("admin removes a member") << u"ayse"_s << u"veli"_s << 204 << QString();
    QTest::newRow("member leaves") << u"veli"_s << u"veli"_s << 204 << QString();
    QTest::newRow("admin leaves") << u"ayse"_s << u"ayse"_s << 204 << QString();
    QTest::newRow("owner cannot leave")
        << u"ali"_s << u"ali"_s << 403 << u"Üst kanalın sahibi ayrılamaz"_s;
    QTest::newRow("admin cannot remove the owner")
        << u"ayse"_s << u"ali"_s << 403 << u"Üst kanalın sahibi çıkarılamaz"_s;
    QTest::newRow("member cannot remove")
        << u"veli"_s << u"ayse"_s << 403 << u"Bu işlem için yetkin yok"_s;
    QTest::newRow("outsider cannot remove")
        << u"osman"_s << u"veli"_s << 403 << u"Bu üst kanalın üyesi değilsin"_s;
    // Ali may remove people, so the request passes the role check and fails on the target: 404,
    // not 403.
    QTest::newRow("no such member") << u"ali"_s << u"osman"_s << 404 << u"Üye bulunamadı"_s;
}

void ServerMembershipTest::removalFollowsTheRoleRules()
{
    QFETCH(QString, by);
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QString, error);
    const Crew crew = makeCrew();
    // On a const QHash, operator[] returns a default account for an unknown key, so a misspelt
    // name in a row would send an empty token instead of stopping.
    const QHash<QString, TestAccount> cast{{u"ali"_s, crew.ali},
                                           {u"veli"_s, crew.veli},
                                           {u"ayse"_s, crew.ayse},
                                           {u"osman"_s, crew.osman}};

    const RestResult result = removeMember(cast[by], crew.channel, cast[target].userId);
    QCOMPARE(result.status, status);
    QCOMPARE(result.error(), error);
    const QStringList members =
        idsOf(m_scenario.channelDetail(crew.ali, crew.channel)[u"members"_s]);
    // A refused request must leave the list as it was. After 204 the target is gone, after 403 on
    // Veli he is still there, and Osman is absent even after his 404 because he never belonged.
    // Ali can read the list in each row, as the owner cannot be removed.
    QCOMPARE(members.contains(cast[target].userId), status != 204 && target != u"osman");
}

void ServerMembershipTest::deletedCommunityIsAnnouncedToItsMembers()
{
    const Crew crew = makeCrew();
    auto veli = connectAs(crew.veli);
    auto ayse = connectAs(crew.ayse);
    auto osman = connectAs(crew.osman);
    QVERIFY(veli && ayse && osman);

    QCOMPARE(
        callRest(m_server.origin(), "DELETE", u"/channels/%1"_s.arg(crew.channel), crew.ali.token)
            .status,
        204);
    const QJsonObject deleted = gatewayFrame(u"CHANNEL_DELETE"_s, {{u"channelId"_s, crew.channel}});
    for (GatewayProbe *probe : {veli.get(), ayse.get()}) {
        // waitFor() picks by op and leaves other frames queued, so the ROOM_DELETE frames can
        // still be counted afterwards.
        QCOMPARE(probe->waitFor(u"CHANNEL_DELETE"_s), deleted);
        // Both its rooms were announced gone before it.
        QCOMPARE(probe->pending(u"ROOM_DELETE"_s).size(), 2);
    }
    QVERIFY(sync(*osman, crew.osmanText));
    QVERIFY(osman->pending(u"CHANNEL_DELETE"_s).isEmpty());
}

QTEST_GUILESS_MAIN(ServerMembershipTest)
#include "tst_server_membership.moc"
