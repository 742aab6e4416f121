// The realtime gateway of zarimok-server over loopback WebSocket: identification, snapshots,
// presence, fan-out and its scoping, voice rosters and malformed frames.
//
// "Nothing arrived" is shown without waiting a fixed time: the server handles frames one at a
// time, so once a recipient has the echo of a later frame, anything an earlier frame sent it
// has arrived already.
#include "GatewayProbe.h"
#include "ServerScenario.h"

#include <QJsonArray>
#include <QTest>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

// Ali owns the community; Veli and Ayşe are members; Osman has a community of his own.
struct Crew : Neighbourhood
{
    // Copies of the first two entries of voiceRooms, so that tests can name a room instead of
    // indexing the list; makeCrew() fills them.
    QString voiceA, voiceB;
};

// The name and value are captured by copy because the predicate outlives the call. A frame that
// lacks the field yields an undefined value, which equals no string, so it does not match.
GatewayProbe::Match field(const QString &name, const QJsonValue &value)
{
    return [name, value](const QJsonObject &f) { return f.value(name) == value; };
}

// Takes the list by value, so the caller's own list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// All cases share one server process, so whatever a case leaves behind stays there for the next.
// Each case therefore makes its own crew, with new rooms, which is what lets it expect exact
// counts such as one stored message. The malformed-frame rows are the exception: they share one
// crew and count no stored messages.
class ServerGatewayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readyGivesRostersAndOnlineUsersOfSharedCommunitiesOnly();
    void framesBeforeIdentifyGetAnError();
    void unknownTokenGetsAnErrorAndIsClosed();
    void malformedFramesGetAnErrorAndTheConnectionStays_data();
    void malformedFramesGetAnErrorAndTheConnectionStays();
    void messagesAreStoredAndSentToEveryMemberWithTheSender();
    void restChangesReachConnectedMembers();
    void typingGoesToTheOtherMembersOnly();
    void presenceFollowsTheFirstAndLastConnection();
    void voiceJoinMovesTheUserOutOfHisOtherRoom();
    void voiceStateEndsWithTheLastConnection();
    void memesReachOnlyTheSendersVoiceRoom();
    void directMessagesReachBothParticipantsOnly();

private:
    Crew makeCrew();
    // `ready`, when given, receives the READY frame. Callers check the returned pointer before
    // using the probe, so a failed identification ends the case there.
    std::unique_ptr<GatewayProbe> connectAs(const TestAccount &user, QJsonObject *ready = nullptr);
    // Sends a message in `roomId` from `probe` and waits for its echo there.
    bool sync(GatewayProbe &probe, const QString &roomId);

    // Started once in initTestCase(). The scenario has no origin to talk to until then.
    ServerProcess m_server;
    Scenario m_scenario;
};

void ServerGatewayTest::initTestCase()
{
    // When this check fails, Qt Test runs none of the test functions, so they need not check the
    // server again.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_scenario.origin = m_server.origin();
}

Crew ServerGatewayTest::makeCrew()
{
    // The braces fill the Neighbourhood base first and then the two strings, which start empty
    // because the room ids are only known once the base exists. The two names passed in are the
    // rooms that become voiceA and voiceB.
    Crew crew{m_scenario.neighbourhood({u"Sesli A"_s, u"Sesli B"_s}), {}, {}};
    crew.voiceA = crew.voiceRooms.value(0);
    crew.voiceB = crew.voiceRooms.value(1);
    return crew;
}

std::unique_ptr<GatewayProbe> ServerGatewayTest::connectAs(const TestAccount &user,
                                                           QJsonObject *ready)
{
    return identifiedProbe(m_server.gatewayUrl(), user.token, ready);
}

bool ServerGatewayTest::sync(GatewayProbe &probe, const QString &roomId)
{
    return syncThroughEcho(probe, roomId);
}

// Each fact is put in place before the observing user connects, so he can know it only from the
// READY snapshot and not from a frame sent when it happened.
void ServerGatewayTest::readyGivesRostersAndOnlineUsersOfSharedCommunitiesOnly()
{
    const Crew crew = makeCrew();
    QJsonObject ready;
    auto veli = connectAs(crew.veli, &ready);
    QVERIFY(veli);
    QCOMPARE(ready[u"voiceStates"_s].toArray().size(), 0);
    // Veli counts himself: the snapshot is taken with his own connection already online. The rest
    // of his crew has not connected yet, so his is the single id.
    QCOMPARE(ready[u"onlineUserIds"_s].toArray(), QJsonArray{crew.veli.userId});

    veli->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voiceA}}));
    QVERIFY(veli->waitFor(u"VOICE_JOIN"_s));
    veli->send(gatewayFrame(u"VOICE_STATE"_s, {{u"micOn"_s, false}, {u"deafened"_s, true}}));
    // The echo shows that the server has applied the state. Without this wait Ali's IDENTIFY, on
    // another connection, could overtake it and his snapshot would still show the microphone on.
    QVERIFY(veli->waitFor(u"VOICE_STATE"_s));
    auto osman = connectAs(crew.osman);
    QVERIFY(osman);

    // Ali connects, drops and reconnects: each READY is the whole picture at that moment.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The probe lives for one pass of the loop, so the end of the first pass drops Ali's
        // connection and the second pass makes a new one. `ready` is overwritten each time.
        auto ali = connectAs(crew.ali, &ready);
        QVERIFY(ali);
        const QJsonArray expected{QJsonObject{{u"channelId"_s, crew.voiceA},
                                              {u"userId"_s, crew.veli.userId},
                                              {u"username"_s, crew.veli.username},
                                              {u"micOn"_s, false},
                                              {u"deafened"_s, true}}};
        QCOMPARE(ready[u"voiceStates"_s].toArray(), expected);
        QStringList online;
        for (const QJsonValue &id : ready[u"onlineUserIds"_s].toArray())
            online.append(id.toString());
        // Both sides are sorted because the order of the ids does not matter here. Duplicates
        // still count: Ali listed twice after his reconnect would fail the comparison.
        QCOMPARE(sorted(online), sorted(QStringList{crew.ali.userId, crew.veli.userId}));
    }

    // Osman shares no community with them: he sees neither their voice rooms nor them.
    osman.reset();
    // Osman's first connection did not keep its READY, so he connects again while Veli is still in
    // the voice room. There is then something his snapshot has to leave out.
    auto osmanAgain = connectAs(crew.osman, &ready);
    QVERIFY(osmanAgain);
    QCOMPARE(ready[u"voiceStates"_s].toArray().size(), 0);
    QCOMPARE(ready[u"onlineUserIds"_s].toArray(), QJsonArray{crew.osman.userId});
}

// Sending before IDENTIFY is refused but not fatal: the same connection must still be able to
// identify and send afterwards.
void ServerGatewayTest::framesBeforeIdentifyGetAnError()
{
    const Crew crew = makeCrew();
    GatewayProbe probe(m_server.gatewayUrl());
    QVERIFY(probe.open());
    probe.send(gatewayFrame(u"MESSAGE_CREATE"_s,
                            {{u"channelId"_s, crew.text}, {u"content"_s, u"kimliksiz"_s}}));
    const std::optional<QJsonObject> error = probe.waitFor(u"ERROR"_s);
    QVERIFY(error);
    QVERIFY(!(*error)[u"error"_s].toString().isEmpty());
    QVERIFY(probe.isConnected());
    QVERIFY(probe.identify(crew.veli.token));
    QVERIFY(sync(probe, crew.text));
    // The refused frame was not stored.
    const RestResult listed = callRest(m_server.origin(), "GET",
                                       u"/channels/%1/messages"_s.arg(crew.text), crew.ali.token);
    // The one message is the one sync() has just sent. Had the early frame been stored as well,
    // the list would hold 2.
    QCOMPARE(listed.json.toArray().size(), 1);
}

// Unlike a frame sent too early, a wrong token costs the connection, but the client is still told
// why before it closes.
void ServerGatewayTest::unknownTokenGetsAnErrorAndIsClosed()
{
    GatewayProbe probe(m_server.gatewayUrl());
    QVERIFY(probe.open());
    probe.send(gatewayFrame(u"IDENTIFY"_s, {{u"token"_s, u"sahte-jeton"_s}}));
    const std::optional<QJsonObject> error = probe.waitFor(u"ERROR"_s);
    QVERIFY(error);
    QVERIFY(!(*error)[u"error"_s].toString().isEmpty());
    QVERIFY(probe.waitForDisconnected());
    // Checked after the disconnect, when no further frame can come in, so no echo is needed to
    // show that READY was not sent.
    QVERIFY(probe.pending(u"READY"_s).isEmpty());
}

// Where a text holds %1, the test puts in the id of a real text room, so that the row fails for
// the reason in its name and not for an unknown room.
void ServerGatewayTest::malformedFramesGetAnErrorAndTheConnectionStays_data()
{
    QTest::addColumn<QString>("text"); // sent as a text frame unless binary
    QTest::addColumn<bool>("binary");
    const auto row = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << false;
    };
    row("not JSON", u"{op: MESSAGE_CREATE"_s);
    row("an array", u"[\"MESSAGE_CREATE\"]"_s);
    row("a string", u"\"READY\""_s);
    row("no op", u"{\"channelId\":\"x\"}"_s);
    row("op is a number", u"{\"op\":7}"_s);
    row("unknown op", u"{\"op\":\"SELF_DESTRUCT\"}"_s);
    row("message without content", u"{\"op\":\"MESSAGE_CREATE\",\"channelId\":\"%1\"}"_s);
    row("message content is a number",
        u"{\"op\":\"MESSAGE_CREATE\",\"channelId\":\"%1\",\"content\":5}"_s);
    row("blank message", u"{\"op\":\"MESSAGE_CREATE\",\"channelId\":\"%1\",\"content\":\"  \"}"_s);
    row("message to an unknown room",
        u"{\"op\":\"MESSAGE_CREATE\",\"channelId\":\"yok\",\"content\":\"selam\"}"_s);
    // The room exists and Veli may write in it; only its kind is wrong for a voice join.
    row("voice join of a text room", u"{\"op\":\"VOICE_JOIN\",\"channelId\":\"%1\"}"_s);
    row("voice state as text", u"{\"op\":\"VOICE_STATE\",\"micOn\":\"true\",\"deafened\":false}"_s);
    row("typing without room", u"{\"op\":\"TYPING_START\"}"_s);
    row("dm without conversation", u"{\"op\":\"DM_CREATE\",\"content\":\"selam\"}"_s);
    row("unknown meme", u"{\"op\":\"VOICE_MEME\",\"content\":\"davul\"}"_s);
    // The probe has already identified when the row's text is sent, so this is its second
    // IDENTIFY.
    row("identify twice", u"{\"op\":\"IDENTIFY\",\"token\":\"tekrar\"}"_s);
    // The filler alone is 66,000 bytes, 464 more than the 65,536 of 64 KiB, so the frame is over
    // the limit whatever the length of the room id.
    row("over 64 KiB", u"{\"op\":\"MESSAGE_CREATE\",\"channelId\":\"%1\",\"content\":\""_s +
                           QString(66000, u'x') + u"\"}"_s);
    QTest::newRow("binary frame") << u"{\"op\":\"TYPING_START\"}"_s << true;
}

void ServerGatewayTest::malformedFramesGetAnErrorAndTheConnectionStays()
{
    QFETCH(QString, text);
    QFETCH(bool, binary);
    // Static, so the accounts and rooms are made for the first row and reused by the others. The
    // messages sync() sends pile up in the text room from row to row, which does no harm because
    // nothing here counts them.
    static const Crew crew = makeCrew();
    auto probe = connectAs(crew.veli);
    QVERIFY(probe);
    // QString::arg() prints a warning when the text has no place for its argument, so only rows
    // with %1 go through it.
    const QString sent = text.contains(u"%1"_s) ? text.arg(crew.text) : text;
    if (binary)
        probe->sendBinary(sent.toUtf8());
    else
        probe->sendText(sent);
    const std::optional<QJsonObject> error = probe->waitFor(u"ERROR"_s);
    QVERIFY(error);
    QVERIFY(!(*error)[u"error"_s].toString().isEmpty());
    QVERIFY(probe->isConnected());
    // The echo does two things: it shows that the connection still works as Veli's after the bad
    // frame, and it brings in any second ERROR before the next line looks for one.
    QVERIFY(sync(*probe, crew.text));
    QVERIFY(probe->pending(u"ERROR"_s).isEmpty()); // exactly one ERROR per bad frame
}

// Ali has two connections and both must get the message: delivery is per connection, not per user.
// Ayşe stays off the gateway and reads the message through REST.
void ServerGatewayTest::messagesAreStoredAndSentToEveryMemberWithTheSender()
{
    const Crew crew = makeCrew();
    auto ali = connectAs(crew.ali);
    auto ali2 = connectAs(crew.ali);
    auto veli = connectAs(crew.veli);
    auto osman = connectAs(crew.osman);
    QVERIFY(ali && ali2 && veli && osman);

    // Markup, a quote and non-ASCII letters must come back exactly as sent, both in the frame and
    // in the stored message.
    const QString content = u"Merhaba <b>dünya</b>'); --"_s;
    veli->send(
        gatewayFrame(u"MESSAGE_CREATE"_s, {{u"channelId"_s, crew.text}, {u"content"_s, content}}));
    QJsonObject message;
    for (GatewayProbe *probe : {veli.get(), ali.get(), ali2.get()}) {
        const std::optional<QJsonObject> created = probe->waitFor(u"MESSAGE_CREATE"_s);
        QVERIFY(created);
        // The first copy to arrive, Veli's own echo, becomes the reference. The other two
        // connections must receive an equal object, including the fields this test does not look
        // at by name.
        if (message.isEmpty())
            message = (*created)[u"message"_s].toObject();
        QCOMPARE((*created)[u"message"_s].toObject(), message);
    }
    QCOMPARE(message[u"channelId"_s].toString(), crew.text);
    QCOMPARE(message[u"authorId"_s].toString(), crew.veli.userId);
    QCOMPARE(message[u"authorUsername"_s].toString(), crew.veli.username);
    QCOMPARE(message[u"content"_s].toString(), content);

    const RestResult listed = callRest(m_server.origin(), "GET",
                                       u"/channels/%1/messages"_s.arg(crew.text), crew.ayse.token);
    // Comparing the whole array shows two things at once: the message was stored exactly once, and
    // REST describes it with the same JSON as the gateway.
    QCOMPARE(listed.json.toArray(), QJsonArray{message});

    // Osman syncs in a room of his own community, as he is no member of this one. The echo is
    // itself a MESSAGE_CREATE, so the empty check that follows relies on sync() having taken it
    // out of the pending frames.
    QVERIFY(sync(*osman, crew.osmanText));
    QVERIFY(osman->pending(u"MESSAGE_CREATE"_s).isEmpty());
}

void ServerGatewayTest::restChangesReachConnectedMembers()
{
    const Crew crew = makeCrew();
    auto veli = connectAs(crew.veli);
    auto osman = connectAs(crew.osman);
    QVERIFY(veli && osman);

    // A message sent through REST (the client's fallback) reaches the gateway too.
    const QJsonObject sent = m_scenario.sendMessage(crew.ali, crew.text, u"REST'ten"_s);
    const std::optional<QJsonObject> created = veli->waitFor(u"MESSAGE_CREATE"_s);
    QVERIFY(created);
    // The object that answered the REST call and the one in the frame must be equal, so a client
    // can treat the two alike.
    QCOMPARE((*created)[u"message"_s].toObject(), sent);

    const QString room = m_scenario.createRoom(crew.ali, crew.channel, u"yeni"_s, u"VOICE"_s);
    const std::optional<QJsonObject> roomCreate = veli->waitFor(u"ROOM_CREATE"_s);
    QVERIFY(roomCreate);
    // In the room frames `channelId` is the community, whereas in message, typing and voice frames
    // it is the room.
    QCOMPARE((*roomCreate)[u"channelId"_s].toString(), crew.channel);
    QCOMPARE((*roomCreate)[u"room"_s].toObject(), (QJsonObject{{u"id"_s, room},
                                                               {u"name"_s, u"yeni"_s},
                                                               {u"kind"_s, u"VOICE"_s},
                                                               {u"unreadCount"_s, 0}}));

    // Ali deletes the room as the owner, and the reply has to be 204. The id is the one
    // createRoom() returned, so the ROOM_DELETE below can be tied to this very room.
    QCOMPARE(callRest(m_server.origin(), "DELETE",
                      u"/channels/%1/sub-channels/%2"_s.arg(crew.channel, room), crew.ali.token)
                 .status,
             204);
    const std::optional<QJsonObject> roomDelete = veli->waitFor(u"ROOM_DELETE"_s);
    QVERIFY(roomDelete);
    QCOMPARE((*roomDelete)[u"channelId"_s].toString(), crew.channel);
    QCOMPARE((*roomDelete)[u"room"_s][u"id"_s].toString(), room);

    // One echo is enough for all three checks, since the message, the creation and the deletion
    // all happened before it.
    QVERIFY(sync(*osman, crew.osmanText));
    QVERIFY(osman->pending(u"ROOM_CREATE"_s).isEmpty());
    QVERIFY(osman->pending(u"ROOM_DELETE"_s).isEmpty());
    QVERIFY(osman->pending(u"MESSAGE_CREATE"_s).isEmpty());
}

void ServerGatewayTest::typingGoesToTheOtherMembersOnly()
{
    const Crew crew = makeCrew();
    auto ali = connectAs(crew.ali);
    auto veli = connectAs(crew.veli);
    auto osman = connectAs(crew.osman);
    QVERIFY(ali && veli && osman);

    veli->send(gatewayFrame(u"TYPING_START"_s, {{u"channelId"_s, crew.text}}));
    const std::optional<QJsonObject> typing = ali->waitFor(u"TYPING_START"_s);
    QVERIFY(typing);
    // Veli sent only the room; the user id and name are added by the server. The whole frame is
    // compared, so an additional field would fail as well.
    QCOMPARE(*typing, gatewayFrame(u"TYPING_START"_s, {{u"userId"_s, crew.veli.userId},
                                                       {u"username"_s, crew.veli.username},
                                                       {u"channelId"_s, crew.text}}));
    // Veli syncs in the room he typed in. His own TYPING_START, had it been sent back to him,
    // would have arrived before this echo.
    QVERIFY(sync(*veli, crew.text));
    QVERIFY(veli->pending(u"TYPING_START"_s).isEmpty());
    QVERIFY(sync(*osman, crew.osmanText));
    QVERIFY(osman->pending(u"TYPING_START"_s).isEmpty());
}

void ServerGatewayTest::presenceFollowsTheFirstAndLastConnection()
{
    const Crew crew = makeCrew();
    // Ali has to be connected before Veli, or Veli would appear in his READY and no PRESENCE_JOIN
    // would follow.
    auto ali = connectAs(crew.ali);
    auto osman = connectAs(crew.osman);
    QVERIFY(ali && osman);

    auto veli1 = connectAs(crew.veli);
    QVERIFY(veli1);
    QVERIFY(ali->waitFor(u"PRESENCE_JOIN"_s, field(u"userId"_s, crew.veli.userId)));
    auto veli2 = connectAs(crew.veli);
    QVERIFY(veli2);
    veli1->close();
    // The close has to be through before Ali syncs; an echo of a frame handled earlier would say
    // nothing about what the close sent.
    QVERIFY(veli1->waitForDisconnected());
    // A second connection opening and the first closing change nothing for the others.
    QVERIFY(sync(*ali, crew.text));
    // The wait above took the one PRESENCE_JOIN that was due, so anything still pending would come
    // from the second connection.
    QVERIFY(ali->pending(u"PRESENCE_JOIN"_s).isEmpty());
    QVERIFY(ali->pending(u"PRESENCE_LEAVE"_s).isEmpty());

    veli2->close();
    const std::optional<QJsonObject> leave = ali->waitFor(u"PRESENCE_LEAVE"_s);
    QVERIFY(leave);
    QCOMPARE(*leave, gatewayFrame(u"PRESENCE_LEAVE"_s, {{u"userId"_s, crew.veli.userId}}));

    QVERIFY(sync(*osman, crew.osmanText));
    QVERIFY(osman->pending(u"PRESENCE_JOIN"_s).isEmpty());
    QVERIFY(osman->pending(u"PRESENCE_LEAVE"_s).isEmpty());
}

void ServerGatewayTest::voiceJoinMovesTheUserOutOfHisOtherRoom()
{
    const Crew crew = makeCrew();
    auto ali = connectAs(crew.ali);
    auto veli = connectAs(crew.veli);
    auto osman = connectAs(crew.osman);
    QVERIFY(ali && veli && osman);
    // Veli's voice entry as both the frames and the READY snapshot give it, so one helper serves
    // all the comparisons below.
    const auto state = [&](const QString &room, bool micOn, bool deafened) {
        return QJsonObject{{u"channelId"_s, room},
                           {u"userId"_s, crew.veli.userId},
                           {u"username"_s, crew.veli.username},
                           {u"micOn"_s, micOn},
                           {u"deafened"_s, deafened}};
    };

    // The three frames go out without waiting in between; being on one connection, they are
    // handled in this order. Expected from them: join A with the microphone on, state A with it
    // off, leave A with it off, then join B with it still off.
    veli->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voiceA}}));
    veli->send(gatewayFrame(u"VOICE_STATE"_s, {{u"micOn"_s, false}, {u"deafened"_s, false}}));
    veli->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voiceB}}));
    for (GatewayProbe *probe : {ali.get(), veli.get()}) {
        // waitFor() gives an optional, so when no frame comes the comparison fails by itself and
        // needs no check before it.
        QCOMPARE(probe->waitFor(u"VOICE_JOIN"_s),
                 gatewayFrame(u"VOICE_JOIN"_s, state(crew.voiceA, true, false)));
        QCOMPARE(probe->waitFor(u"VOICE_STATE"_s),
                 gatewayFrame(u"VOICE_STATE"_s, state(crew.voiceA, false, false)));
        QCOMPARE(probe->waitFor(u"VOICE_LEAVE"_s),
                 gatewayFrame(u"VOICE_LEAVE"_s, state(crew.voiceA, false, false)));
        // The microphone state goes along to the new room.
        QCOMPARE(probe->waitFor(u"VOICE_JOIN"_s),
                 gatewayFrame(u"VOICE_JOIN"_s, state(crew.voiceB, false, false)));
    }
    // One room at a time: a fresh snapshot lists Veli once, in room B.
    QJsonObject ready;
    auto ayse = connectAs(crew.ayse, &ready);
    QVERIFY(ayse);
    QCOMPARE(ready[u"voiceStates"_s].toArray(), QJsonArray{state(crew.voiceB, false, false)});

    veli->send(gatewayFrame(u"VOICE_LEAVE"_s));
    // The leave frame carries the state Veli had when he left, still with the microphone off.
    QCOMPARE(ali->waitFor(u"VOICE_LEAVE"_s),
             gatewayFrame(u"VOICE_LEAVE"_s, state(crew.voiceB, false, false)));
    QVERIFY(sync(*osman, crew.osmanText));
    QVERIFY(osman->pending(u"VOICE_JOIN"_s).isEmpty());
    QVERIFY(osman->pending(u"VOICE_LEAVE"_s).isEmpty());
}

void ServerGatewayTest::voiceStateEndsWithTheLastConnection()
{
    const Crew crew = makeCrew();
    auto ali = connectAs(crew.ali);
    auto veli1 = connectAs(crew.veli);
    auto veli2 = connectAs(crew.veli);
    QVERIFY(ali && veli1 && veli2);
    // Veli joins through his first connection only. Closing the second, which never joined, must
    // leave his voice entry alone.
    veli1->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voiceA}}));
    QVERIFY(ali->waitFor(u"VOICE_JOIN"_s));

    veli2->close();
    QVERIFY(veli2->waitForDisconnected());
    QVERIFY(sync(*ali, crew.text));
    QVERIFY(ali->pending(u"VOICE_LEAVE"_s).isEmpty());

    veli1.reset(); // the connection drops without a VOICE_LEAVE
    const std::optional<QJsonObject> leave = ali->waitFor(u"VOICE_LEAVE"_s);
    QVERIFY(leave);
    QCOMPARE((*leave)[u"userId"_s].toString(), crew.veli.userId);
    QCOMPARE((*leave)[u"channelId"_s].toString(), crew.voiceA);
    // The connection that held the voice entry was also Veli's last, so the others are told of
    // both endings.
    QVERIFY(ali->waitFor(u"PRESENCE_LEAVE"_s, field(u"userId"_s, crew.veli.userId)));
}

void ServerGatewayTest::memesReachOnlyTheSendersVoiceRoom()
{
    const Crew crew = makeCrew();
    auto ali = connectAs(crew.ali);
    auto veli = connectAs(crew.veli);
    auto ayse = connectAs(crew.ayse);
    QVERIFY(ali && veli && ayse);
    ali->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voiceA}}));
    veli->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voiceA}}));
    ayse->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voiceB}}));
    // Ali is also sent his own join and Veli's, with the same op, so the wait has to pick out
    // Ayşe's by her id.
    QVERIFY(ali->waitFor(u"VOICE_JOIN"_s, field(u"userId"_s, crew.ayse.userId)));

    for (const QString &clip : {u"karakopek"_s, u"zirvedek"_s, u"saat2"_s}) {
        veli->send(gatewayFrame(u"VOICE_MEME"_s, {{u"content"_s, clip}}));
        const QJsonObject expected =
            gatewayFrame(u"VOICE_MEME"_s, {{u"content"_s, clip},
                                           {u"userId"_s, crew.veli.userId},
                                           {u"username"_s, crew.veli.username}});
        // The sender hears his own clip too, in the same frame as the others in the room.
        QCOMPARE(veli->waitFor(u"VOICE_MEME"_s), expected);
        QCOMPARE(ali->waitFor(u"VOICE_MEME"_s), expected);
    }
    // Ayşe is in the same community but in the other voice room. Her text-room echo arrives, so
    // the connection works and the clips were withheld because of the room.
    QVERIFY(sync(*ayse, crew.text));
    QVERIFY(ayse->pending(u"VOICE_MEME"_s).isEmpty());

    // Outside any voice room there is nobody to play it to.
    auto outsider = connectAs(crew.osman);
    QVERIFY(outsider);
    // The loop above has shown this clip name to be accepted, so the ERROR can only come from
    // Osman being in no voice room.
    outsider->send(gatewayFrame(u"VOICE_MEME"_s, {{u"content"_s, u"saat2"_s}}));
    QVERIFY(outsider->waitFor(u"ERROR"_s));
}

void ServerGatewayTest::directMessagesReachBothParticipantsOnly()
{
    const Crew crew = makeCrew();
    // The conversation is opened before anyone connects, so the only direct-message traffic on the
    // gateway is what the test itself sends.
    const QString conversation = m_scenario.openDm(crew.ali, crew.veli);
    auto ali = connectAs(crew.ali);
    auto veli = connectAs(crew.veli);
    auto ayse = connectAs(crew.ayse);
    QVERIFY(ali && veli && ayse);

    ali->send(gatewayFrame(u"DM_CREATE"_s,
                           {{u"conversationId"_s, conversation}, {u"content"_s, u"özel mesaj"_s}}));
    for (GatewayProbe *probe : {ali.get(), veli.get()}) {
        const std::optional<QJsonObject> dm = probe->waitFor(u"DM_CREATE"_s);
        QVERIFY(dm);
        QCOMPARE((*dm)[u"conversationId"_s].toString(), conversation);
        QCOMPARE((*dm)[u"message"_s][u"content"_s].toString(), u"özel mesaj"_s);
        QCOMPARE((*dm)[u"message"_s][u"authorUsername"_s].toString(), crew.ali.username);
    }
    // Ayşe is neither participant: her attempt is refused and she hears nothing.
    ayse->send(gatewayFrame(
        u"DM_CREATE"_s, {{u"conversationId"_s, conversation}, {u"content"_s, u"araya girdim"_s}}));
    QVERIFY(ayse->waitFor(u"ERROR"_s));
    // The echo comes after both Ali's message and her own refused attempt, so it covers a stray
    // DM_CREATE from either.
    QVERIFY(sync(*ayse, crew.text));
    QVERIFY(ayse->pending(u"DM_CREATE"_s).isEmpty());
    const RestResult listed = callRest(m_server.origin(), "GET",
                                       u"/dms/%1/messages"_s.arg(conversation), crew.veli.token);
    // Ali's message alone; 2 would mean that Ayşe's was refused to her face but stored all the
    // same.
    QCOMPARE(listed.json.toArray().size(), 1);
}

// Runs on a QCoreApplication: the sockets need an event loop, but no display is needed.
QTEST_GUILESS_MAIN(ServerGatewayTest)
#include "tst_server_gateway.moc"
