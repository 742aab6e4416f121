// Editing and deleting messages: who may, what is checked, and who hears of it.
#include "GatewayProbe.h"
#include "ServerScenario.h"

#include <QTest>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

// Edits and deletes messages over REST on a running server, then checks the answer, the message
// lists and the events that gateway probes receive. initTestCase() sets up one community with an
// owner, an admin and a member, and a stranger with a community of his own; the cases share these
// accounts but post their own messages. To show that somebody was told nothing, a case first calls
// sync() and only then looks at the probe's pending events. contentBody() takes any JSON value, so
// that a row can also send content that is not text.
QJsonObject contentBody(const QJsonValue &content)
{
    return {{u"content"_s, content}};
}

} // namespace

class ServerEditsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void authorEditsAndMembersHearItLive();
    void editRefusals_data();
    void editRefusals();
    void deletePermissions_data();
    void deletePermissions();
    void deletionReachesMembersAndLeavesTheList();
    void directMessageEditReachesBothParticipants();

private:
    // May return null, so callers check it before use. The cases connect before they edit or
    // delete, so that the probe is already listening when the event goes out.
    std::unique_ptr<GatewayProbe> connectAs(const TestAccount &user);
    // A marker message that `probe` must receive after anything sent before it.
    bool sync(GatewayProbe &probe, const TestAccount &author, const QString &roomId);
    // The default text is the one editRefusals() expects to find again after a refused edit, so
    // the two must change together.
    QString post(const TestAccount &author, const QString &content = u"ilk hali"_s);
    QString postDm(const TestAccount &author, const TestAccount &peer);
    const TestAccount &account(const QString &name) const;

    ServerProcess m_server;
    Scenario m_scenario;
    TestAccount m_owner;  // Ali, who owns the community
    TestAccount m_admin;  // Ayşe
    TestAccount m_member; // Veli
    TestAccount m_stranger;
    QString m_channel;
    QString m_room;
    // Used only for sync markers: the stranger cannot receive one sent to m_room.
    QString m_strangerRoom;
};

void ServerEditsTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_scenario.origin = m_server.origin();
    m_owner = registerUser(m_server.origin(), u"Ali"_s);
    m_admin = registerUser(m_server.origin(), u"Ayşe"_s);
    m_member = registerUser(m_server.origin(), u"Veli"_s);
    m_stranger = registerUser(m_server.origin(), u"Yabancı"_s);
    QVERIFY(m_owner.isValid() && m_admin.isValid() && m_member.isValid() && m_stranger.isValid());
    m_channel = m_scenario.createChannel(m_owner, u"Mahalle"_s);
    m_room = m_scenario.createRoom(m_owner, m_channel, u"genel"_s, u"TEXT"_s);
    const QString code = m_scenario.inviteCode(m_owner, m_channel);
    m_scenario.join(m_admin, code);
    m_scenario.join(m_member, code);
    // The role is given after the join, when the account is already a member.
    m_scenario.setRole(m_owner, m_channel, m_admin, u"admin"_s);
    const QString strangerChannel = m_scenario.createChannel(m_stranger, u"Uzaklar"_s);
    m_strangerRoom = m_scenario.createRoom(m_stranger, strangerChannel, u"oda"_s, u"TEXT"_s);
}

std::unique_ptr<GatewayProbe> ServerEditsTest::connectAs(const TestAccount &user)
{
    return identifiedProbe(m_server.gatewayUrl(), user.token);
}

// `author` must be allowed to write in `roomId`, and the probe's user must receive that room's
// messages; otherwise the marker does not arrive and the result is false.
bool ServerEditsTest::sync(GatewayProbe &probe, const TestAccount &author, const QString &roomId)
{
    const QString marker = syncMarker();
    m_scenario.sendMessage(author, roomId, marker);
    return waitForMarker(probe, marker);
}

QString ServerEditsTest::post(const TestAccount &author, const QString &content)
{
    return m_scenario.sendMessage(author, m_room, content)[u"id"_s].toString();
}

QString ServerEditsTest::postDm(const TestAccount &author, const TestAccount &peer)
{
    // Opening a conversation between the same two users again gives the same one, so a case can
    // call openDm() itself to learn the id that the events for this message will carry.
    const QString conversation = m_scenario.openDm(author, peer);
    const RestResult sent =
        callRest(m_server.origin(), "POST", u"/dms/%1/messages"_s.arg(conversation), author.token,
                 contentBody(u"özel"_s));
    return sent.json[u"id"_s].toString();
}

const TestAccount &ServerEditsTest::account(const QString &name) const
{
    if (name == u"owner")
        return m_owner;
    if (name == u"admin")
        return m_admin;
    if (name == u"member")
        return m_member;
    // Any name not matched above stands for the stranger, so a misspelt name in a data row would
    // be tested as him.
    return m_stranger;
}

void ServerEditsTest::authorEditsAndMembersHearItLive()
{
    auto admin = connectAs(m_admin);
    auto stranger = connectAs(m_stranger);
    QVERIFY(admin && stranger);
    const QString id = post(m_member);

    const RestResult edited = callRest(m_server.origin(), "PATCH", u"/messages/%1"_s.arg(id),
                                       m_member.token, contentBody(u"yeni hali"_s));
    QCOMPARE(edited.status, 200);
    QCOMPARE(edited.json[u"id"_s].toString(), id);
    QCOMPARE(edited.json[u"content"_s].toString(), u"yeni hali"_s);
    QCOMPARE(edited.json[u"channelId"_s].toString(), m_room);
    // Kept as text and compared below with the event and the list: all three must give the same
    // time in the same form, not merely some time of editing.
    const QString editedAt = edited.json[u"editedAt"_s].toString();
    QVERIFY(QDateTime::fromString(editedAt, Qt::ISODateWithMs).isValid());

    const std::optional<QJsonObject> update = admin->waitFor(u"MESSAGE_UPDATE"_s);
    QVERIFY(update);
    QCOMPARE((*update)[u"message"_s][u"content"_s].toString(), u"yeni hali"_s);
    QCOMPARE((*update)[u"message"_s][u"editedAt"_s].toString(), editedAt);

    const RestResult listed =
        callRest(m_server.origin(), "GET", u"/channels/%1/messages"_s.arg(m_room), m_owner.token);
    const QJsonObject row = findById(listed.json, id);
    QCOMPARE(row[u"content"_s].toString(), u"yeni hali"_s);
    QCOMPARE(row[u"editedAt"_s].toString(), editedAt);
    const QJsonObject untouched = findById(listed.json, post(m_member));
    QVERIFY(!untouched.contains(u"editedAt"_s));

    // Somebody outside the community hears nothing of it.
    QVERIFY(sync(*stranger, m_stranger, m_strangerRoom));
    // An empty queue means something only after sync(): the marker was sent after the edit, so
    // once it has arrived, an update meant for the stranger would have arrived too.
    QVERIFY(stranger->pending(u"MESSAGE_UPDATE"_s).isEmpty());
}

void ServerEditsTest::editRefusals_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    const QJsonObject fine = contentBody(u"düzeltme"_s);
    // Neither role gives a right to change somebody else's words, although both may delete the
    // message, as deletePermissions() shows.
    QTest::newRow("another member") << u"admin"_s << false << fine << 403;
    QTest::newRow("the owner") << u"owner"_s << false << fine << 403;
    // The answer is 404 and not 403, so it does not give away that the message exists. The peer of
    // a direct message can see it and gets 403 instead.
    QTest::newRow("a stranger learns nothing") << u"stranger"_s << false << fine << 404;
    // The rows that expect 400 are sent by the author, so that only the content can be the reason
    // for the refusal.
    QTest::newRow("blank") << u"member"_s << false << contentBody(u" \n "_s) << 400;
    QTest::newRow("4001 characters")
        << u"member"_s << false << contentBody(QString(4001, u'ş')) << 400;
    QTest::newRow("control character") << u"member"_s << false << contentBody(u"a\u0007b"_s) << 400;
    // A missing key and a value of the wrong type are separate cases; both must be refused as a
    // bad request and not be taken for empty text.
    QTest::newRow("no content") << u"member"_s << false << QJsonObject{} << 400;
    QTest::newRow("content not text") << u"member"_s << false << contentBody(7) << 400;
    QTest::newRow("direct message, the peer") << u"admin"_s << true << fine << 403;
    QTest::newRow("direct message, a stranger") << u"stranger"_s << true << fine << 404;
}

void ServerEditsTest::editRefusals()
{
    QFETCH(QString, editor);
    QFETCH(bool, direct);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    // The member is the author in either case. The direct message goes to the admin, which makes
    // "admin" the peer in the direct rows.
    const QString id = direct ? postDm(m_member, m_admin) : post(m_member);
    // With an empty id the request would go to a path that names no message, and a row expecting
    // 404 could pass without testing anything.
    QVERIFY(!id.isEmpty());
    const RestResult refused = callRest(m_server.origin(), "PATCH", u"/messages/%1"_s.arg(id),
                                        account(editor).token, body);
    QCOMPARE(refused.status, status);
    QVERIFY(!refused.error().isEmpty());
    // The message is as it was.
    if (!direct) {
        // Read back as the author, who can see the room whichever account was refused.
        const RestResult listed = callRest(m_server.origin(), "GET",
                                           u"/channels/%1/messages"_s.arg(m_room), m_member.token);
        QCOMPARE(findById(listed.json, id)[u"content"_s].toString(), u"ilk hali"_s);
    }
}

void ServerEditsTest::deletePermissions_data()
{
    QTest::addColumn<QString>("remover");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<int>("status");
    QTest::newRow("the author") << u"member"_s << false << 204;
    // Unlike editing, deleting a room message is open to the admin and the owner as well as the
    // author.
    QTest::newRow("an admin") << u"admin"_s << false << 204;
    QTest::newRow("the owner") << u"owner"_s << false << 204;
    QTest::newRow("a stranger") << u"stranger"_s << false << 404;
    QTest::newRow("direct message, the author") << u"member"_s << true << 204;
    // Owning the community counts for nothing in a direct conversation: he can see the message,
    // hence 403 and not 404, but may not remove it.
    QTest::newRow("direct message, the peer who is owner") << u"owner"_s << true << 403;
}

void ServerEditsTest::deletePermissions()
{
    QFETCH(QString, remover);
    QFETCH(bool, direct);
    QFETCH(int, status);
    // The peer here is the owner, where editRefusals() has the admin, because the last row needs a
    // peer with the highest role.
    const QString id = direct ? postDm(m_member, m_owner) : post(m_member);
    const RestResult answer =
        callRest(m_server.origin(), "DELETE", u"/messages/%1"_s.arg(id), account(remover).token);
    QCOMPARE(answer.status, status);
    // Gone exactly when allowed: a second delete by the author finds nothing.
    const RestResult again =
        callRest(m_server.origin(), "DELETE", u"/messages/%1"_s.arg(id), m_member.token);
    // After a refusal of 403 or 404 the author's own delete must answer 204, which proves that the
    // message was still there. After a 204 it must answer 404.
    QCOMPARE(again.status, status == 204 ? 404 : 204);
}

void ServerEditsTest::deletionReachesMembersAndLeavesTheList()
{
    auto owner = connectAs(m_owner);
    QVERIFY(owner);
    const QString id = post(m_member);
    // A second message that must still be listed at the end, so that a list that came back empty
    // would not pass as a successful deletion.
    const QString other = post(m_member, u"kalan"_s);
    QCOMPARE(
        callRest(m_server.origin(), "DELETE", u"/messages/%1"_s.arg(id), m_member.token).status,
        204);
    const std::optional<QJsonObject> deleted = owner->waitFor(u"MESSAGE_DELETE"_s);
    QVERIFY(deleted);
    QCOMPARE((*deleted)[u"id"_s].toString(), id);
    QCOMPARE((*deleted)[u"channelId"_s].toString(), m_room);
    // An event names the place of the message by one key only: channelId for a room,
    // conversationId for a direct message. The direct case below checks the reverse.
    QVERIFY(!deleted->contains(u"conversationId"_s));
    const RestResult listed =
        callRest(m_server.origin(), "GET", u"/channels/%1/messages"_s.arg(m_room), m_owner.token);
    QVERIFY(!idsOf(listed.json).contains(id));
    QVERIFY(idsOf(listed.json).contains(other));
    // Even the author gets 404 for editing a deleted message, the same answer as for one that he
    // may not know of.
    QCOMPARE(callRest(m_server.origin(), "PATCH", u"/messages/%1"_s.arg(id), m_member.token,
                      contentBody(u"geç kaldım"_s))
                 .status,
             404);
}

void ServerEditsTest::directMessageEditReachesBothParticipants()
{
    auto author = connectAs(m_member);
    auto peer = connectAs(m_admin);
    auto bystander = connectAs(m_owner);
    QVERIFY(author && peer && bystander);
    // Opened before postDm() only to learn the id; postDm() then writes into this same
    // conversation.
    const QString conversation = m_scenario.openDm(m_member, m_admin);
    const QString id = postDm(m_member, m_admin);
    QCOMPARE(callRest(m_server.origin(), "PATCH", u"/messages/%1"_s.arg(id), m_member.token,
                      contentBody(u"özel, düzeltilmiş"_s))
                 .status,
             200);
    // The author is sent the update too, not only the peer. The loop borrows the probes, which
    // stay owned by the pointers above.
    for (GatewayProbe *probe : {author.get(), peer.get()}) {
        const std::optional<QJsonObject> update = probe->waitFor(u"MESSAGE_UPDATE"_s);
        QVERIFY(update);
        QCOMPARE((*update)[u"conversationId"_s].toString(), conversation);
        QCOMPARE((*update)[u"message"_s][u"content"_s].toString(), u"özel, düzeltilmiş"_s);
    }
    const RestResult listed =
        callRest(m_server.origin(), "GET", u"/dms/%1/messages"_s.arg(conversation), m_admin.token);
    // Read as the peer, so the time of editing is shown to both participants and not just to the
    // one who edited.
    QVERIFY(!findById(listed.json, id)[u"editedAt"_s].toString().isEmpty());

    QCOMPARE(
        callRest(m_server.origin(), "DELETE", u"/messages/%1"_s.arg(id), m_member.token).status,
        204);
    const std::optional<QJsonObject> deleted = peer->waitFor(u"MESSAGE_DELETE"_s);
    QVERIFY(deleted);
    QCOMPARE((*deleted)[u"conversationId"_s].toString(), conversation);
    QVERIFY(!deleted->contains(u"channelId"_s));
    // The owner shares the community but not the conversation.
    QVERIFY(sync(*bystander, m_owner, m_room));
    // One sync is enough for both checks, since its marker was sent after the edit and the
    // deletion. It goes to m_room, which the owner does receive.
    QVERIFY(bystander->pending(u"MESSAGE_UPDATE"_s).isEmpty());
    QVERIFY(bystander->pending(u"MESSAGE_DELETE"_s).isEmpty());
}

QTEST_GUILESS_MAIN(ServerEditsTest)
#include "tst_server_edits.moc"
