// Communities, rooms, members and invites: main paths, orders, limits and what goes with a
// deleted community.
#include "ServerScenario.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

// Plays through communities with several users against one server that runs for the whole class.
// Most slots register accounts of their own, build a community with the Scenario helpers and then
// check the raw REST replies, so what one slot leaves behind does not show in the lists of
// another. New accounts also matter because a user may own only two communities at a time. The
// deletion slots first fill a community and then ask for each of its parts by the ids and codes
// noted before.
class ServerCommunityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listsKeepCreationOrder();
    void inviteCodesAreUnambiguousAndJoiningTwiceChangesNothing();
    void aUserOwnsAtMostTwoCommunities();
    void setRoleRepliesWithTheNewMember();
    void invalidNamesAndKindsAreRefused_data();
    void invalidNamesAndKindsAreRefused();
    void deletedRoomTakesItsMessages();
    void deletedCommunityTakesRoomsMessagesAndInvites();

private:
    ServerProcess m_server;
    Scenario m_scenario;
};

void ServerCommunityTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    // The origin is known only once the server has started, and Scenario keeps a copy of it. A
    // slot that restarted the server would have to set it again.
    m_scenario.origin = m_server.origin();
}

void ServerCommunityTest::listsKeepCreationOrder()
{
    const TestAccount ali = registerUser(m_server.origin(), u"Ali"_s);
    const TestAccount zerrin = registerUser(m_server.origin(), u"Zerrin"_s);
    const TestAccount bora = registerUser(m_server.origin(), u"Bora"_s);
    QVERIFY(ali.isValid() && zerrin.isValid() && bora.isValid());

    // Zerrin's community is older than Ali's, though Ali's own list gets it second.
    const QString older = m_scenario.createChannel(zerrin, u"Zeta"_s);
    const QString newer = m_scenario.createChannel(ali, u"Alfa"_s);
    m_scenario.join(ali, m_scenario.inviteCode(zerrin, older));
    const RestResult channels = callRest(m_server.origin(), "GET", u"/channels"_s, ali.token);
    QCOMPARE(channels.status, 200);
    // Sorted by name, Alfa would come first, and sorted by when Ali joined, his own would too.
    // Only creation time puts Zeta first.
    QCOMPARE(idsOf(channels.json), (QStringList{older, newer}));
    const QJsonObject summary = findById(channels.json, older);
    QCOMPARE(summary[u"name"_s].toString(), u"Zeta"_s);
    QCOMPARE(summary[u"ownerId"_s].toString(), zerrin.userId);

    // Rooms by creation, whatever their names or kinds; members by joining.
    const QString z = m_scenario.createRoom(ali, newer, u"zz-son"_s, u"VOICE"_s);
    const QString a = m_scenario.createRoom(ali, newer, u"aa-ilk"_s, u"TEXT"_s);
    const QString m = m_scenario.createRoom(ali, newer, u"mm-orta"_s, u"VOICE"_s);
    const QString code = m_scenario.inviteCode(ali, newer);
    m_scenario.join(zerrin, code);
    m_scenario.join(bora, code);
    // Asked as Bora, so a plain member may read the full detail, the member list included.
    const QJsonObject detail = m_scenario.channelDetail(bora, newer);
    QCOMPARE(detail[u"id"_s].toString(), newer);
    QCOMPARE(detail[u"name"_s].toString(), u"Alfa"_s);
    QCOMPARE(detail[u"ownerId"_s].toString(), ali.userId);
    // By name the order would be a, m, z; grouped by kind, the one text room would stand first or
    // last, never in the middle.
    QCOMPARE(idsOf(detail[u"rooms"_s]), (QStringList{z, a, m}));
    QCOMPARE(findById(detail[u"rooms"_s], z)[u"kind"_s].toString(), u"VOICE"_s);
    QCOMPARE(findById(detail[u"rooms"_s], a)[u"kind"_s].toString(), u"TEXT"_s);
    // The default of -1 makes a missing or non-numeric count fail instead of passing as 0.
    QCOMPARE(findById(detail[u"rooms"_s], a)[u"unreadCount"_s].toInt(-1), 0);
    // By name Bora would come before Zerrin; she joined first and stays ahead.
    QCOMPARE(idsOf(detail[u"members"_s]), (QStringList{ali.userId, zerrin.userId, bora.userId}));
    QCOMPARE(findById(detail[u"members"_s], ali.userId)[u"role"_s].toString(), u"owner"_s);
    QCOMPARE(findById(detail[u"members"_s], bora.userId)[u"role"_s].toString(), u"member"_s);
    QCOMPARE(findById(detail[u"members"_s], bora.userId)[u"username"_s].toString(), u"Bora"_s);
}

void ServerCommunityTest::inviteCodesAreUnambiguousAndJoiningTwiceChangesNothing()
{
    const TestAccount owner = registerUser(m_server.origin(), u"Davetçi"_s);
    const TestAccount guest = registerUser(m_server.origin(), u"Misafir"_s);
    const QString channel = m_scenario.createChannel(owner, u"Davetli"_s);
    // Leaves out I, O, 0 and 1, which are easily misread. That leaves 24 letters and 8 digits, so
    // 32 signs in 8 places, or 2 to the power of 40 codes.
    static const QRegularExpression shape(u"^[A-HJ-NP-Z2-9]{8}$"_s);
    QSet<QString> codes;
    for (int i = 0; i < 40; ++i) {
        const QString code = m_scenario.inviteCode(owner, channel);
        QVERIFY2(shape.match(code).hasMatch(), qPrintable(code));
        codes.insert(code);
    }
    // The set drops duplicates, so 40 entries mean that each request made a new code.
    QCOMPARE(codes.size(), 40);

    // A QSet has no fixed order, so this may be any of the 40; all of them lead to the same
    // community.
    const QString code = *codes.cbegin();
    // The first pass joins, the second repeats it with the same code and the third types it in
    // lower case. All three must give the same answer.
    for (const QString &typed : {code, code, code.toLower()}) {
        const RestResult joined =
            callRest(m_server.origin(), "POST", u"/invites/%1/join"_s.arg(typed), guest.token);
        QCOMPARE(joined.status, 200);
        QCOMPARE(joined.json[u"id"_s].toString(), channel);
        QCOMPARE(joined.json[u"name"_s].toString(), u"Davetli"_s);
    }
    const QJsonObject detail = m_scenario.channelDetail(owner, channel);
    // The guest is listed once, after three joins, and still in second place.
    QCOMPARE(idsOf(detail[u"members"_s]), (QStringList{owner.userId, guest.userId}));
    // Joining never raises a role.
    QCOMPARE(findById(detail[u"members"_s], owner.userId)[u"role"_s].toString(), u"owner"_s);
    QCOMPARE(findById(detail[u"members"_s], guest.userId)[u"role"_s].toString(), u"member"_s);
}

void ServerCommunityTest::aUserOwnsAtMostTwoCommunities()
{
    const TestAccount owner = registerUser(m_server.origin(), u"Kurucu"_s);
    const QString first = m_scenario.createChannel(owner, u"Bir"_s);
    QVERIFY(!m_scenario.createChannel(owner, u"İki"_s).isEmpty());
    // The name is valid and is accepted further down, so the 409 can only come from the number of
    // communities owned.
    const RestResult third = callRest(m_server.origin(), "POST", u"/channels"_s, owner.token,
                                      QJsonObject{{u"name"_s, u"Üç"_s}});
    QCOMPARE(third.status, 409);
    QVERIFY(!third.error().isEmpty());
    // The refused request must not have left a community behind.
    QCOMPARE(callRest(m_server.origin(), "GET", u"/channels"_s, owner.token).json.toArray().size(),
             2);

    // Being a member elsewhere does not count; deleting one frees a place.
    QCOMPARE(callRest(m_server.origin(), "DELETE", u"/channels/"_s + first, owner.token).status,
             204);
    // The same name that was refused above now works, because the deletion brought the count from
    // 2 down to 1.
    QVERIFY(!m_scenario.createChannel(owner, u"Üç"_s).isEmpty());
}

void ServerCommunityTest::setRoleRepliesWithTheNewMember()
{
    const TestAccount owner = registerUser(m_server.origin(), u"Patron"_s);
    const TestAccount worker = registerUser(m_server.origin(), u"Çalışan"_s);
    const QString channel = m_scenario.createChannel(owner, u"Ekip"_s);
    m_scenario.join(worker, m_scenario.inviteCode(owner, channel));
    const QString path = u"/channels/%1/members/%2/role"_s.arg(channel, worker.userId);

    // The worker joined as a member, so "admin" is a real change and "member" then takes it back.
    // The other order would begin with a step that changes nothing.
    for (const QString &role : {u"admin"_s, u"member"_s}) {
        const RestResult result =
            callRest(m_server.origin(), "POST", path, owner.token, QJsonObject{{u"role"_s, role}});
        QCOMPARE(result.status, 200);
        // The whole object is compared, so an additional field fails as well. The parentheses
        // around it keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(result.json.toObject(),
                 (QJsonObject{
                     {u"id"_s, worker.userId}, {u"username"_s, u"Çalışan"_s}, {u"role"_s, role}}));
    }
    // Ownership cannot be handed out this way, not even by the owner, who may set the other two
    // roles.
    const RestResult owner2 = callRest(m_server.origin(), "POST", path, owner.token,
                                       QJsonObject{{u"role"_s, u"owner"_s}});
    QCOMPARE(owner2.status, 400);
    // The role is valid and the caller is the owner, so the 404 is about the id, which belongs to
    // no member here.
    const RestResult stranger = callRest(m_server.origin(), "POST",
                                         u"/channels/%1/members/%2/role"_s.arg(channel, u"kimse"_s),
                                         owner.token, QJsonObject{{u"role"_s, u"admin"_s}});
    QCOMPARE(stranger.status, 404);
}

void ServerCommunityTest::invalidNamesAndKindsAreRefused_data()
{
    QTest::addColumn<QString>("path"); // %1: a community of the caller
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    const QString rooms = u"/channels/%1/sub-channels"_s;
    QTest::newRow("community name of one")
        << u"/channels"_s << QJsonObject{{u"name"_s, u"a"_s}} << 400;
    QTest::newRow("community name of 33")
        << u"/channels"_s << QJsonObject{{u"name"_s, QString(33, u'k')}} << 400;
    // The body is a proper object but has the key "ad", so "name" is what is missing.
    QTest::newRow("community name missing")
        << u"/channels"_s << QJsonObject{{u"ad"_s, u"ad"_s}} << 400;
    // Kinds are matched exactly, unlike invite codes, which are also accepted in lower case.
    QTest::newRow("room kind lower case")
        << rooms << QJsonObject{{u"name"_s, u"oda"_s}, {u"kind"_s, u"text"_s}} << 400;
    QTest::newRow("room kind unknown")
        << rooms << QJsonObject{{u"name"_s, u"oda"_s}, {u"kind"_s, u"VIDEO"_s}} << 400;
    QTest::newRow("room name of one")
        << rooms << QJsonObject{{u"name"_s, u"o"_s}, {u"kind"_s, u"TEXT"_s}} << 400;
    // Ten characters are within the allowed length, so the line break alone is the reason for the
    // refusal.
    QTest::newRow("room name with a line break")
        << rooms << QJsonObject{{u"name"_s, u"iki\nsatır"_s}, {u"kind"_s, u"TEXT"_s}} << 400;
    // The one row that must succeed. Each of these letters takes two bytes in UTF-8, 64 in all, so
    // the limit of 32 has to count characters and not bytes.
    QTest::newRow("room of 32 letters is fine")
        << rooms << QJsonObject{{u"name"_s, QString(32, u'ş')}, {u"kind"_s, u"TEXT"_s}} << 201;
}

void ServerCommunityTest::invalidNamesAndKindsAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    // Each row needs a new account, because each creates a community: with a shared owner the
    // third row would already run into the limit of two.
    const TestAccount owner = registerNumbered(m_server.origin(), u"Sınayan"_s);
    const QString channel = m_scenario.createChannel(owner, u"Sınav"_s);
    const RestResult result =
        callRest(m_server.origin(), "POST", path.arg(channel), owner.token, body);
    QCOMPARE(result.status, status);
    if (status >= 400)
        QVERIFY(!result.error().isEmpty());
    // Only the community made above is left, so a refused name has not created another one.
    QCOMPARE(callRest(m_server.origin(), "GET", u"/channels"_s, owner.token).json.toArray().size(),
             1);
}

void ServerCommunityTest::deletedRoomTakesItsMessages()
{
    const TestAccount owner = registerUser(m_server.origin(), u"Temizlikçi"_s);
    const QString channel = m_scenario.createChannel(owner, u"Oda Silme"_s);
    const QString doomed = m_scenario.createRoom(owner, channel, u"gidecek"_s, u"TEXT"_s);
    const QString kept = m_scenario.createRoom(owner, channel, u"kalacak"_s, u"TEXT"_s);
    m_scenario.sendMessage(owner, doomed, u"bu da gidecek"_s);
    m_scenario.sendMessage(owner, kept, u"bu kalacak"_s);

    // The room must belong to the community named in the path.
    const TestAccount other = registerUser(m_server.origin(), u"Başkası"_s);
    // This user owns a community, so the request below has every right to delete rooms there. What
    // must stop it is that the room lies elsewhere.
    const QString otherChannel = m_scenario.createChannel(other, u"Başka"_s);
    QCOMPARE(callRest(m_server.origin(), "DELETE",
                      u"/channels/%1/sub-channels/%2"_s.arg(otherChannel, doomed), other.token)
                 .status,
             404);

    // The right path now gives 204, which also shows that the refused attempt before it left the
    // room in place.
    QCOMPARE(callRest(m_server.origin(), "DELETE",
                      u"/channels/%1/sub-channels/%2"_s.arg(channel, doomed), owner.token)
                 .status,
             204);
    QCOMPARE(idsOf(m_scenario.channelDetail(owner, channel)[u"rooms"_s]), QStringList{kept});
    // The id in this path is that of a room, not of a community. A deleted room answers 404 and
    // not an empty list.
    QCOMPARE(callRest(m_server.origin(), "GET", u"/channels/%1/messages"_s.arg(doomed), owner.token)
                 .status,
             404);
    // The neighbouring room still has its one message, so the deletion took only what belonged to
    // the deleted room.
    QCOMPARE(callRest(m_server.origin(), "GET", u"/channels/%1/messages"_s.arg(kept), owner.token)
                 .json.toArray()
                 .size(),
             1);
}

void ServerCommunityTest::deletedCommunityTakesRoomsMessagesAndInvites()
{
    const TestAccount owner = registerUser(m_server.origin(), u"Yıkıcı"_s);
    const TestAccount member = registerUser(m_server.origin(), u"Tanık"_s);
    const QString channel = m_scenario.createChannel(owner, u"Geçici"_s);
    const QString room = m_scenario.createRoom(owner, channel, u"sohbet"_s, u"TEXT"_s);
    // Room id and invite code are noted before the deletion, since afterwards the community can no
    // longer be asked for them.
    const QString code = m_scenario.inviteCode(owner, channel);
    m_scenario.join(member, code);
    m_scenario.sendMessage(member, room, u"son söz"_s);

    QCOMPARE(callRest(m_server.origin(), "DELETE", u"/channels/"_s + channel, owner.token).status,
             204);
    QCOMPARE(callRest(m_server.origin(), "GET", u"/channels/"_s + channel, owner.token).status,
             404);
    // Asked by the member who wrote in the room, so the 404 cannot be put down to someone who
    // never had access.
    QCOMPARE(callRest(m_server.origin(), "GET", u"/channels/%1/messages"_s.arg(room), member.token)
                 .status,
             404);
    // A code that outlived its community would lead nowhere; it must be as unknown as one that was
    // never issued.
    QCOMPARE(
        callRest(m_server.origin(), "POST", u"/invites/%1/join"_s.arg(code), member.token).status,
        404);
    // This was the member's only community, so an empty list shows that the membership went too.
    QVERIFY(
        callRest(m_server.origin(), "GET", u"/channels"_s, member.token).json.toArray().isEmpty());
    // The users themselves stay.
    QCOMPARE(callRest(m_server.origin(), "GET", u"/users/me"_s, member.token).status, 200);
}

QTEST_GUILESS_MAIN(ServerCommunityTest)
#include "tst_server_community.moc"
