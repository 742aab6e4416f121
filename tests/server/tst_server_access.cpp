// Who may do what: every community operation tried by the owner, an admin, a member, an
// outsider and a caller without a token.
#include "ServerScenario.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

// The numeric values matter: they index Operation::expected and travel through the test rows as
// int. A new caller also needs a column in each operation, a name below, and a place in the row
// loop and the token switch.
enum class Caller { Owner, Admin, Member, Outsider, NoToken };

const char *callerName(Caller caller)
{
    switch (caller) {
    case Caller::Owner:
        return "owner";
    case Caller::Admin:
        return "admin";
    case Caller::Member:
        return "member";
    case Caller::Outsider:
        return "outsider";
    case Caller::NoToken:
        return "no token";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

// A fresh community per row: some operations delete what later rows would need.
struct Community
{
    TestAccount owner;
    QString channelId;
    QString textRoomId;
    QString voiceRoomId;
    QString code;
};

// One line of the permission table: how to make a request against a community, and the status each
// kind of caller should get. Paths and bodies are functions because the ids exist only once a
// row's community has been created.
struct Operation
{
    const char *name;
    QByteArray method;
    // The path and body for a community; the target of setRole is the plain member.
    std::function<QString(const Community &, const TestAccount &member)> path;
    // A plain function pointer, so only functions and lambdas without captures fit; whatever
    // varies has to come from the community. An empty optional stands for a request without a
    // body.
    std::optional<QJsonObject> (*body)(const Community &);
    // Expected status for owner, admin, member, outsider, no token.
    std::array<int, 5> expected;
};

std::optional<QJsonObject> noBody(const Community &)
{
    return std::nullopt;
}

// Built on the first call and kept. The data function passes on positions in this table and the
// test looks them up again, so both have to see the same order.
const std::vector<Operation> &operations()
{
    // The numbers follow the order of Caller. A missing token expects 401 in each row, while a
    // known user without the right gets 403, so the two kinds of refusal cannot be confused.
    static const std::vector<Operation> all{
        {"getChannel",
         "GET",
         [](const Community &c, const TestAccount &) -> QString {
             return u"/channels/"_s + c.channelId;
         },
         noBody,
         {200, 200, 200, 403, 401}},
        {"deleteChannel",
         "DELETE",
         [](const Community &c, const TestAccount &) -> QString {
             return u"/channels/"_s + c.channelId;
         },
         noBody,
         {204, 403, 403, 403, 401}},
        {"createRoom",
         "POST",
         [](const Community &c, const TestAccount &) -> QString {
             return u"/channels/%1/sub-channels"_s.arg(c.channelId);
         },
         [](const Community &) -> std::optional<QJsonObject> {
             return QJsonObject{{u"name"_s, u"yeni oda"_s}, {u"kind"_s, u"TEXT"_s}};
         },
         {201, 201, 403, 403, 401}},
        {"deleteRoom",
         "DELETE",
         [](const Community &c, const TestAccount &) -> QString {
             return u"/channels/%1/sub-channels/%2"_s.arg(c.channelId, c.textRoomId);
         },
         noBody,
         {204, 204, 403, 403, 401}},
        {"setRole",
         "POST",
         [](const Community &c, const TestAccount &member) -> QString {
             // For the Member caller this is a user trying to promote himself.
             return u"/channels/%1/members/%2/role"_s.arg(c.channelId, member.userId);
         },
         [](const Community &) -> std::optional<QJsonObject> {
             return QJsonObject{{u"role"_s, u"admin"_s}};
         },
         {200, 200, 403, 403, 401}},
        {"createInvite",
         "POST",
         [](const Community &c, const TestAccount &) -> QString {
             return u"/channels/%1/invites"_s.arg(c.channelId);
         },
         noBody,
         {201, 201, 201, 403, 401}},
        {"joinInvite",
         "POST",
         [](const Community &c, const TestAccount &) -> QString {
             // Owner, admin and member are already inside, so their 200 shows that joining again
             // is no error. It is the one operation open to an outsider, who becomes a member of
             // that row's community.
             return u"/invites/%1/join"_s.arg(c.code);
         },
         noBody,
         {200, 200, 200, 200, 401}},
        {"listMessages",
         "GET",
         [](const Community &c, const TestAccount &) -> QString {
             return u"/channels/%1/messages"_s.arg(c.textRoomId);
         },
         noBody,
         {200, 200, 200, 403, 401}},
        {"sendMessage",
         "POST",
         [](const Community &c, const TestAccount &) -> QString {
             return u"/channels/%1/messages"_s.arg(c.textRoomId);
         },
         [](const Community &) -> std::optional<QJsonObject> {
             return QJsonObject{{u"content"_s, u"merhaba"_s}};
         },
         {201, 201, 201, 403, 401}},
        {"markRead",
         "POST",
         [](const Community &c, const TestAccount &) -> QString {
             // The room has no messages yet, so this also covers marking an empty room as read.
             return u"/channels/%1/read"_s.arg(c.textRoomId);
         },
         noBody,
         {204, 204, 204, 403, 401}},
        {"livekitToken",
         "POST",
         [](const Community &, const TestAccount &) -> QString { return u"/livekit/token"_s; },
         [](const Community &c) -> std::optional<QJsonObject> {
             // The community's voice room, not its text room; the id travels in the body instead
             // of the path.
             return QJsonObject{{u"channelId"_s, c.voiceRoomId}};
         },
         {200, 200, 200, 403, 401}},
    };
    return all;
}

} // namespace

// All tests share one server process and three registered users, while each row builds its own
// community on it. Qt Test runs initTestCase first, and a function ending in _data before the test
// it feeds.
class ServerAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void communityOperationsFollowRoles_data();
    void communityOperationsFollowRoles();
    void nobodyChangesTheOwnersRole_data();
    void nobodyChangesTheOwnersRole();
    void unknownThingsAreNotFound_data();
    void unknownThingsAreNotFound();
    void directConversationsAreForTheirParticipantsOnly();

private:
    Community freshCommunity();

    ServerProcess m_server;
    Scenario m_scenario;
    // An ordinary account; it is an admin only in the communities where freshCommunity() gives it
    // that role.
    TestAccount m_admin;
    TestAccount m_member;
    // freshCommunity() never lets this user in, so it starts each row as an outsider there, even
    // after joining another row's community.
    TestAccount m_outsider;
};

void ServerAccessTest::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without a server.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_scenario.origin = m_server.origin();
    m_admin = registerUser(m_server.origin(), u"Yönetici"_s);
    m_member = registerUser(m_server.origin(), u"Üye"_s);
    m_outsider = registerUser(m_server.origin(), u"Yabancı"_s);
    QVERIFY(m_admin.isValid() && m_member.isValid() && m_outsider.isValid());
}

// Makes a community with one text room, one voice room, an admin and a plain member. The order
// matters: the rooms and the code need the channel's id, and the joins need the code. A refused
// step is recorded as a failure and leaves its field empty.
Community ServerAccessTest::freshCommunity()
{
    Community c;
    // An owner owns at most two communities, so every row has its own owner.
    c.owner = registerNumbered(m_server.origin(), u"Sahip"_s);
    c.channelId = m_scenario.createChannel(c.owner, u"Topluluk"_s);
    c.textRoomId = m_scenario.createRoom(c.owner, c.channelId, u"genel"_s, u"TEXT"_s);
    c.voiceRoomId = m_scenario.createRoom(c.owner, c.channelId, u"sesli"_s, u"VOICE"_s);
    c.code = m_scenario.inviteCode(c.owner, c.channelId);
    m_scenario.join(m_admin, c.code);
    m_scenario.join(m_member, c.code);
    // The path names a member of the channel, so the join has to come first.
    m_scenario.setRole(c.owner, c.channelId, m_admin, u"admin"_s);
    return c;
}

// Crosses 11 operations with 5 callers into 55 rows, named like "deleteRoom by admin". The columns
// hold plain ints, which QTest can store without registering a type.
void ServerAccessTest::communityOperationsFollowRoles_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("caller");
    for (size_t op = 0; op < operations().size(); ++op) {
        for (Caller caller :
             {Caller::Owner, Caller::Admin, Caller::Member, Caller::Outsider, Caller::NoToken}) {
            QTest::addRow("%s by %s", operations().at(op).name, callerName(caller))
                << int(op) << int(caller);
        }
    }
}

// Builds a community, makes one request as the row's caller and compares the status with the
// table. After a refusal it reads the community back as the owner, to show that the request had no
// effect.
void ServerAccessTest::communityOperationsFollowRoles()
{
    QFETCH(int, operation);
    QFETCH(int, caller);
    const Operation &op = operations().at(size_t(operation));
    const Community community = freshCommunity();
    // Stops here if the set-up broke; with an empty id the request could be refused for the wrong
    // reason.
    QVERIFY(!community.channelId.isEmpty() && !community.code.isEmpty());

    QString token;
    switch (Caller(caller)) {
    case Caller::Owner:
        token = community.owner.token;
        break;
    case Caller::Admin:
        token = m_admin.token;
        break;
    case Caller::Member:
        token = m_member.token;
        break;
    case Caller::Outsider:
        token = m_outsider.token;
        break;
    // The token stays empty, which stands for a caller who is not signed in.
    case Caller::NoToken:
        break;
    }
    const RestResult result = callRest(m_server.origin(), op.method, op.path(community, m_member),
                                       token, op.body(community));
    // For "createInvite by outsider" the operation is 5 and the caller 3, so expected.at(3) gives
    // 403.
    QCOMPARE(result.status, op.expected.at(size_t(caller)));
    // Refusals must also carry an error text; the raw body is printed if they do not.
    if (result.status >= 400)
        QVERIFY2(!result.error().isEmpty(), result.body);

    // A refused change changed nothing.
    if (result.status >= 400) {
        // Read with the owner's token, since the refused caller may have no right to look.
        const QJsonObject detail = m_scenario.channelDetail(community.owner, community.channelId);
        // "genel" and "sesli". A room created in spite of the refusal would make it 3, a deleted
        // one 1.
        QCOMPARE(detail[u"rooms"_s].toArray().size(), 2);
        // setRole asks for "admin", so a role change that slipped through would show here.
        QCOMPARE(findById(detail[u"members"_s], m_member.userId)[u"role"_s].toString(),
                 u"member"_s);
        // Nobody writes during the set-up, so a single message could only come from the refused
        // sendMessage.
        QCOMPARE(callRest(m_server.origin(), "GET",
                          u"/channels/%1/messages"_s.arg(community.textRoomId),
                          community.owner.token)
                     .json.toArray()
                     .size(),
                 0);
    }
}

void ServerAccessTest::nobodyChangesTheOwnersRole_data()
{
    QTest::addColumn<bool>("byOwner");
    QTest::addColumn<QString>("role");
    QTest::newRow("admin demotes owner") << false << u"member"_s;
    // "admin" ranks below owner, so this too would take the ownership away.
    QTest::newRow("admin promotes owner") << false << u"admin"_s;
    QTest::newRow("owner demotes himself") << true << u"member"_s;
}

void ServerAccessTest::nobodyChangesTheOwnersRole()
{
    QFETCH(bool, byOwner);
    QFETCH(QString, role);
    const Community community = freshCommunity();
    // The target is the owner in each row; only the caller and the requested role vary.
    const RestResult result =
        callRest(m_server.origin(), "POST",
                 u"/channels/%1/members/%2/role"_s.arg(community.channelId, community.owner.userId),
                 byOwner ? community.owner.token : m_admin.token, QJsonObject{{u"role"_s, role}});
    QCOMPARE(result.status, 403);
    QVERIFY(!result.error().isEmpty());
    // The status alone would not show a change made before the refusal, so the stored role is read
    // back.
    const QJsonObject detail = m_scenario.channelDetail(community.owner, community.channelId);
    QCOMPARE(findById(detail[u"members"_s], community.owner.userId)[u"role"_s].toString(),
             u"owner"_s);
}

void ServerAccessTest::unknownThingsAreNotFound_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    // An empty object means that no body is sent; the test turns it into an empty optional.
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("community") << QByteArray("GET") << u"/channels/yok"_s << QJsonObject();
    QTest::newRow("room messages")
        << QByteArray("GET") << u"/channels/yok/messages"_s << QJsonObject();
    QTest::newRow("invite") << QByteArray("POST") << u"/invites/ABCD2345/join"_s << QJsonObject();
    // %2F is an encoded slash: the code contains a slash, yet the path as written has no extra
    // segment.
    QTest::newRow("invite with slash")
        << QByteArray("POST") << u"/invites/AB%2FCD/join"_s << QJsonObject();
    QTest::newRow("conversation") << QByteArray("GET") << u"/dms/yok/messages"_s << QJsonObject();
    QTest::newRow("dm peer") << QByteArray("POST") << u"/dms"_s
                             << QJsonObject{{u"userId"_s, u"yok"_s}};
    QTest::newRow("media room") << QByteArray("POST") << u"/livekit/token"_s
                                << QJsonObject{{u"channelId"_s, u"yok"_s}};
}

void ServerAccessTest::unknownThingsAreNotFound()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    // Sent with a valid token, so a missing sign-in cannot be the reason for the refusal.
    const RestResult result =
        callRest(m_server.origin(), method, path, m_member.token,
                 body.isEmpty() ? std::nullopt : std::optional<QJsonObject>(body));
    QCOMPARE(result.status, 404);
    QVERIFY(!result.error().isEmpty());
}

// Checks two rules: a conversation cannot be opened with somebody who shares no community, and one
// that exists is closed to everybody but its two participants.
void ServerAccessTest::directConversationsAreForTheirParticipantsOnly()
{
    const Community community = freshCommunity();
    // Allowed because freshCommunity() put both users in the same community.
    const QString conversation = m_scenario.openDm(m_member, m_admin);
    QVERIFY(!conversation.isEmpty());

    // Somebody who shares no community with the member (m_outsider joins by invite elsewhere).
    const TestAccount stranger = registerUser(m_server.origin(), u"Yalnız"_s);
    QVERIFY(stranger.isValid());
    const RestResult withOutsider = callRest(m_server.origin(), "POST", u"/dms"_s, m_member.token,
                                             QJsonObject{{u"userId"_s, stranger.userId}});
    QCOMPARE(withOutsider.status, 403);
    QVERIFY(!withOutsider.error().isEmpty());

    // The stranger has a valid account, so the expected answer is 403 and not 401.
    const RestResult read =
        callRest(m_server.origin(), "GET", u"/dms/%1/messages"_s.arg(conversation), stranger.token);
    QCOMPARE(read.status, 403);
    // The owner shares the community with both participants, so this shows that a common community
    // alone gives no access to their conversation.
    const RestResult write =
        callRest(m_server.origin(), "POST", u"/dms/%1/messages"_s.arg(conversation),
                 community.owner.token, QJsonObject{{u"content"_s, u"araya giriyorum"_s}});
    QCOMPARE(write.status, 403);
    // Read by a participant, whose view would contain the refused message had it been stored.
    QCOMPARE(
        callRest(m_server.origin(), "GET", u"/dms/%1/messages"_s.arg(conversation), m_admin.token)
            .json.toArray()
            .size(),
        0);
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ServerAccessTest)
#include "tst_server_access.moc"
