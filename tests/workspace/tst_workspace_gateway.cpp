// The workspace's answers to gateway events whose timing and content the test decides: REST
// goes to a real zarimok-server, the gateway to a scripted one in the test.
#include "ApiClient.h"
#include "GatewayClient.h"
#include "ServerProcess.h"
#include "ServiceRelay.h"
#include "SettledFrames.h"
#include "WorkspaceFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// Every message gets the same createdAt, so tests that compare order can't owe their result to
// differing times.
QJsonObject messageJson(const QString &id, const QString &roomId, const TestAccount &author,
                        const QString &content)
{
    return {{u"id"_s, id},
            {u"channelId"_s, roomId},
            {u"authorId"_s, author.userId},
            {u"authorUsername"_s, author.username},
            {u"content"_s, content},
            {u"createdAt"_s, u"2026-01-02T03:04:05Z"_s}};
}

QString messageFrame(const QJsonObject &message)
{
    return gatewayFrame({{u"op"_s, u"MESSAGE_CREATE"_s}, {u"message"_s, message}});
}

QString typingFrame(const QString &userId, const QString &username, const QString &roomId)
{
    return gatewayFrame({{u"op"_s, u"TYPING_START"_s},
                         {u"userId"_s, userId},
                         {u"username"_s, username},
                         {u"channelId"_s, roomId}});
}

// One shape serves join, state and leave. The username is the id in capitals ("u1" gives "U1"),
// and `deafened` is false throughout.
QString voiceFrame(const QString &op, const QString &roomId, const QString &userId,
                   bool micOn = true)
{
    return gatewayFrame({{u"op"_s, op},
                         {u"channelId"_s, roomId},
                         {u"userId"_s, userId},
                         {u"username"_s, userId.toUpper()},
                         {u"micOn"_s, micOn},
                         {u"deafened"_s, false}});
}

// The community's id travels under "channelId", while the room's own id is inside "room".
QString roomFrame(const QString &op, const QString &communityId, const QString &roomId,
                  const QString &name)
{
    return gatewayFrame(
        {{u"op"_s, op},
         {u"channelId"_s, communityId},
         {u"room"_s, QJsonObject{{u"id"_s, roomId}, {u"name"_s, name}, {u"kind"_s, u"TEXT"_s}}}});
}

// A snapshot with nobody in a voice room; tests that need people there build their own READY
// frame.
QString readyFrame(const QStringList &onlineUserIds = {})
{
    return gatewayFrame({{u"op"_s, u"READY"_s},
                         {u"voiceStates"_s, QJsonArray()},
                         {u"onlineUserIds"_s, QJsonArray::fromStringList(onlineUserIds)}});
}

// The operations of the frames the client sent, IDENTIFY left out.
QStringList sentOps(const QStringList &frames)
{
    // The order and the repeats are kept, so a test can count how often an operation was sent.
    // IDENTIFY is left out because it belongs to connecting, not to what the test did.
    QStringList ops;
    for (const QString &text : frames) {
        const QString op = QJsonDocument::fromJson(text.toUtf8())["op"_L1].toString();
        if (op != u"IDENTIFY")
            ops.append(op);
    }
    return ops;
}

// A user's roster as "user:micOn" entries.
QStringList rosterEntries(const VoiceRosterModel *roster)
{
    // Keeps the model's order, so comparing the lists checks positions as well: {"u2:on", "u1:on"}
    // is not equal to {"u1:on", "u2:on"}.
    QStringList entries;
    for (const VoiceState &state : roster->rows())
        entries.append(state.userId + (state.micOn ? u":on"_s : u":off"_s));
    return entries;
}

} // namespace

// Accounts, communities and history come from a real server over REST, while gateway events are
// just those a test sends. A test calls openAlice(), delivers frames through sendAndSettle() and
// then reads the models; because the marker is handled last, checks that something did not happen
// need no delay.
class WorkspaceGatewayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs init() and cleanup() around every data row, not just around every test
    // function, so each row gets new accounts, a new team and a new gateway.
    void init();
    void cleanup();

    void typingNoticesAreSpaced_data();
    void typingNoticesAreSpaced();
    void typingLineShowsOthersInOpenRoomOnly();
    void typingLineStaysFor2500msAfterLastNotice();
    void closedGatewaySendsByRestAndIgnoresLaterEcho();
    void reconnectFetchesWhatWasMissed();
    void reconnectFetchesMissedDirectMessages();
    void voiceRosterFollowsEvents_data();
    void voiceRosterFollowsEvents();
    void eventsOutsideSelectionLeaveNoTrace_data();
    void eventsOutsideSelectionLeaveNoTrace();
    void gatewayErrorStaysOnErrorLine();
    void burstIsFewModelChangesInOrder_data();
    void burstIsFewModelChangesInOrder();
    void laterEventSeesTheHeldOnes();

private:
    // Alice's workspace over the relay, with the gateway connected and the team loaded.
    void openAlice(WorkspaceController::Options options = {});
    // Sends `frames` and then a marker; returns once the marker has been handled, so every
    // frame before it has been too.
    bool sendAndSettle(const QStringList &frames);

    // Shared by all tests of the class; the objects further down are rebuilt for each row.
    ServerProcess m_server;
    int m_counter = 0;
    TestAccount m_alice;
    TestAccount m_bob;
    TestCommunity m_team;
    // Declared from the service side up to the controller: each one uses those above it, and both
    // cleanup() and member destruction go the other way.
    std::unique_ptr<ScriptedGatewayServer> m_gateway;
    std::unique_ptr<ServiceRelay> m_relay;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<WorkspaceController> m_workspace;
};

void WorkspaceGatewayTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

// Builds everything except the client. Opening is left to openAlice(), so that a test can first
// set options such as the clock.
void WorkspaceGatewayTest::init()
{
    // Only Alice's name advances the counter, so the two names stay paired: alice1 and bob1, then
    // alice2 and bob2. The server keeps running between rows, so a name can't be used twice.
    m_alice = registerUser(m_server.origin(), u"alice%1"_s.arg(++m_counter));
    m_bob = registerUser(m_server.origin(), u"bob%1"_s.arg(m_counter));
    QVERIFY(m_alice.isValid() && m_bob.isValid());
    // roomIds follows this order, and the tests rely on it: 0 is genel, 1 is sohbet, 2 is the
    // voice room ses.
    m_team = createCommunity(m_server.origin(), m_alice, u"Ekip"_s,
                             {u"TEXT:genel"_s, u"TEXT:sohbet"_s, u"VOICE:ses"_s});
    QVERIFY(m_team.isValid());
    // Bob has to be a member before tests post messages in his name.
    QVERIFY(joinCommunity(m_server.origin(), m_alice, m_bob, m_team.id));
    m_gateway = std::make_unique<ScriptedGatewayServer>();
    QVERIFY(m_gateway->listen());
    m_relay = std::make_unique<ServiceRelay>(m_server.origin(), m_gateway->origin());
    QVERIFY(m_relay->listen());
}

// The controller holds a plain pointer to the ApiClient, so it has to go first; the relay and the
// gateway follow once nothing talks to them. Pointers that were never filled are simply reset
// again.
void WorkspaceGatewayTest::cleanup()
{
    m_workspace.reset();
    m_api.reset();
    m_relay.reset();
    m_gateway.reset();
}

// Brings the workspace to the state the tests start from: gateway open, empty snapshot delivered,
// team loaded and genel selected.
void WorkspaceGatewayTest::openAlice(WorkspaceController::Options options)
{
    m_api = std::make_unique<ApiClient>(m_relay->origin());
    m_workspace = std::make_unique<WorkspaceController>(userOf(m_alice), m_alice.token, m_api.get(),
                                                        std::move(options));
    QVERIFY(waitForGateway(*m_workspace));
    // The client can report an open connection before the test's side has registered it, and
    // sendText() needs that connection.
    QTRY_VERIFY(m_gateway->latest());
    m_gateway->sendText(readyFrame());
    QVERIFY(waitForCommunity(*m_workspace, m_team.id));
    // Tests treat genel as the open room and sohbet as the other one, so they must not start
    // before this selection is made.
    QTRY_COMPARE(m_workspace->selectedRoomId(), m_team.roomIds.at(0));
}

bool WorkspaceGatewayTest::sendAndSettle(const QStringList &frames)
{
    return deliverAndSettle(*m_gateway, *m_workspace, frames);
}

// Times count from the first change. In the first row the change at 1000 ms falls within 1500 ms
// of the notice at 0 and is silent, while the one at 1600 ms sends again, which makes two. The
// next two rows fix the boundary: 1499 ms is too early, 1500 ms is enough.
void WorkspaceGatewayTest::typingNoticesAreSpaced_data()
{
    QTest::addColumn<QList<int>>("changesAtMs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("notices");

    QTest::newRow("changes at 0, 1000 and 1600 ms send two")
        << QList<int>{0, 1000, 1600} << u"merhaba"_s << 2;
    QTest::newRow("a change 1499 ms after the last notice sends none")
        << QList<int>{0, 1499} << u"merhaba"_s << 1;
    QTest::newRow("a change 1500 ms after the last notice sends one")
        << QList<int>{0, 1500} << u"merhaba"_s << 2;
    QTest::newRow("a draft of spaces sends none") << QList<int>{0, 2000} << u"  \n "_s << 0;
}

void WorkspaceGatewayTest::typingNoticesAreSpaced()
{
    QFETCH(QList<int>, changesAtMs);
    QFETCH(QString, text);
    QFETCH(int, notices);

    // The controller reads this variable as its clock, so the test moves time by assigning to it
    // and never waits for real milliseconds.
    qint64 now = 1'700'000'000'000;
    WorkspaceController::Options options;
    options.clock = [&now] { return now; };
    openAlice(std::move(options));
    const qint64 start = now;
    for (qsizetype i = 0; i < changesAtMs.size(); ++i) {
        now = start + changesAtMs.at(i);
        // Repeating the text makes each draft differ from the one before ("merhaba",
        // "merhabamerhaba"), so each call is a real change. The row of spaces stays blank however
        // often it is repeated.
        m_workspace->setRoomDraft(text.repeated(i + 1));
    }
    // A frame sent last shows that every notice before it has gone out.
    m_workspace->sendVoiceMeme(u"saat2"_s);
    QTRY_VERIFY(sentOps(m_gateway->latestReceived()).contains(u"VOICE_MEME"_s));
    QCOMPARE(sentOps(m_gateway->latestReceived()).count(u"TYPING_START"_s), notices);
}

void WorkspaceGatewayTest::typingLineShowsOthersInOpenRoomOnly()
{
    openAlice();
    const QString genel = m_team.roomIds.at(0);
    // Two notices that must not show: the user's own in the open room, and Bob's in a room that
    // isn't open.
    QVERIFY(sendAndSettle({typingFrame(m_alice.userId, m_alice.username, genel),
                           typingFrame(m_bob.userId, m_bob.username, m_team.roomIds.at(1))}));
    QCOMPARE(m_workspace->typingUsername(), QString());

    // The same typist now in the open room, which shows that the notices above were ignored for
    // who sent them and where, not for their form.
    QVERIFY(sendAndSettle({typingFrame(m_bob.userId, m_bob.username, genel)}));
    QCOMPARE(m_workspace->typingUserId(), m_bob.userId);
    QCOMPARE(m_workspace->typingUsername(), m_bob.username);
    // Neither a change of room nor the typist's message clears it; only its timer does.
    m_workspace->selectRoom(m_team.roomIds.at(1));
    QVERIFY(sendAndSettle({messageFrame(messageJson(u"m1"_s, genel, m_bob, u"x"_s))}));
    QCOMPARE(m_workspace->typingUsername(), m_bob.username);
}

void WorkspaceGatewayTest::typingLineStaysFor2500msAfterLastNotice()
{
    openAlice();
    const QString genel = m_team.roomIds.at(0);
    // Created before the frame is sent, so that the change can't slip past it.
    QSignalSpy typing(m_workspace.get(), &WorkspaceController::typingChanged);
    QElapsedTimer sinceFirst;
    m_gateway->sendText(typingFrame(m_bob.userId, m_bob.username, genel));
    QVERIFY(typing.wait());
    sinceFirst.start();
    // Lets a good part of the first 2500 ms pass. If the second notice did not restart the timer,
    // the line would clear about 1500 ms after it, well below the limit checked at the end.
    QTRY_VERIFY(sinceFirst.elapsed() >= 1000);

    // Carol has no account on the server, so the name shown can come only from the frame.
    const TestAccount carol{{}, u"carol-id"_s, u"Carol"_s, {}, {}};
    QElapsedTimer sinceSecond;
    m_gateway->sendText(typingFrame(carol.userId, carol.username, genel));
    QTRY_COMPARE(m_workspace->typingUsername(), carol.username);
    sinceSecond.start();
    // The generous limit only guards against a line that never clears. The lower bound that
    // follows is 2500 ms less 5 %, which is 2375 ms.
    QTRY_COMPARE_WITH_TIMEOUT(m_workspace->typingUsername(), QString(), 10'000);
    // The second notice restarted the timer (coarse timers may fire up to 5 % early).
    QVERIFY2(sinceSecond.elapsed() >= 2375,
             qPrintable(u"cleared %1 ms after the second notice"_s.arg(sinceSecond.elapsed())));
}

void WorkspaceGatewayTest::closedGatewaySendsByRestAndIgnoresLaterEcho()
{
    openAlice();
    // The relay was given the gateway's address when it was built, so the gateway has to come back
    // on the same port to be found again.
    const quint16 port = m_gateway->port();
    m_gateway->stop();
    // The message must be sent after the client has noticed the loss; until then it would still
    // take the gateway for open.
    QTRY_VERIFY(gatewayOf(*m_workspace)->state() != GatewayClient::State::Open);

    // Counts insertions, so that a row added twice on the way would be noticed even if the final
    // list looked right.
    QSignalSpy inserted(m_workspace->messages(), &QAbstractItemModel::rowsInserted);
    m_workspace->setRoomDraft(u"yedek yol"_s);
    m_workspace->sendRoomMessage();
    // Busy is set and the draft emptied at once, before the reply: no event loop has run since
    // sendRoomMessage().
    QVERIFY(m_workspace->busy());
    QCOMPARE(m_workspace->draft(), QString());
    QTRY_VERIFY(!m_workspace->busy());
    QCOMPARE(m_workspace->error(), QString());
    QCOMPARE(contentsOf(m_workspace->messages()), QStringList{u"yedek yol"_s});
    QCOMPARE(inserted.size(), 1);

    // The service's echo of the same message, once the gateway is back.
    const Message sent = m_workspace->messages()->at(0);
    // `sent` holds the message as the workspace lists it after the service's reply, so the echo
    // built from it repeats the same id. The workspace has to recognise it and add no second row.
    QVERIFY(m_gateway->listen(port));
    QVERIFY(waitForGateway(*m_workspace, 15'000));
    QTRY_VERIFY(m_gateway->latest());
    QJsonObject echo = sent.toJson();
    QVERIFY(sendAndSettle({messageFrame(echo)}));
    QCOMPARE(contentsOf(m_workspace->messages()), QStringList{u"yedek yol"_s});
}

void WorkspaceGatewayTest::reconnectFetchesWhatWasMissed()
{
    openAlice();
    const QString genel = m_team.roomIds.at(0);
    const QString sohbet = m_team.roomIds.at(1);
    const QUrl origin = m_server.origin();
    const QString before = postMessage(origin, m_bob, genel, u"önce"_s);
    // The workspace is connected to the scripted gateway, so the real server's event for this post
    // doesn't reach it and the test delivers one. It carries the id the server gave, so that the
    // later fetch, which returns this message again, finds it already listed.
    QVERIFY(sendAndSettle({messageFrame(messageJson(before, genel, m_bob, u"önce"_s))}));
    QCOMPARE(contentsOf(m_workspace->messages()), QStringList{u"önce"_s});

    // Unlike stop() in the test above, the gateway goes on accepting, so the client can reconnect
    // by itself.
    m_gateway->dropConnections();
    QTRY_VERIFY(gatewayOf(*m_workspace)->state() != GatewayClient::State::Open);
    // No frame is ever sent for these two messages; if they show up, they were fetched.
    QVERIFY(!postMessage(origin, m_bob, genel, u"kopukken"_s).isEmpty());
    QVERIFY(!postMessage(origin, m_bob, sohbet, u"öbür odada"_s).isEmpty());

    // The list counts connections since the start: the first one and the reconnect make 2.
    QTRY_COMPARE_WITH_TIMEOUT(m_gateway->connections.size(), 2, 15'000);
    m_gateway->sendText(readyFrame());
    QTRY_COMPARE(contentsOf(m_workspace->messages()), (QStringList{u"önce"_s, u"kopukken"_s}));
    // A message missed in a room that isn't open shows as an unread count, while the open room
    // displays its own and stays at 0.
    QTRY_COMPARE(unreadOf(*m_workspace, sohbet), 1);
    QCOMPARE(unreadOf(*m_workspace, genel), 0);
}

void WorkspaceGatewayTest::reconnectFetchesMissedDirectMessages()
{
    openAlice();
    // Opening a conversation needs an answer from the service, so its id can be read only after
    // the wait.
    m_workspace->openDmWith(m_bob.userId);
    QTRY_VERIFY(m_workspace->hasActiveDm());
    const QString conversation = m_workspace->activeDmId();

    m_gateway->dropConnections();
    QTRY_VERIFY(gatewayOf(*m_workspace)->state() != GatewayClient::State::Open);
    // Posted while the gateway is down and never sent as a frame, so the conversation has to be
    // fetched again after the reconnect.
    QVERIFY(!postDirectMessage(m_server.origin(), m_bob, conversation, u"gördün mü"_s).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_gateway->connections.size(), 2, 15'000);
    m_gateway->sendText(readyFrame());
    QTRY_COMPARE(contentsOf(m_workspace->dmMessages()), QStringList{u"gördün mü"_s});
}

// A and B are not rooms of the team: a roster is asked for by room id alone. Entries are written
// as rosterEntries() gives them.
void WorkspaceGatewayTest::voiceRosterFollowsEvents_data()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("roomA");
    QTest::addColumn<QStringList>("roomB");

    // Every row starts from a snapshot of u1 and u2 in room A.
    QTest::newRow("join moves a user to the end of the new room")
        << QStringList{voiceFrame(u"VOICE_JOIN"_s, u"B"_s, u"u3"_s),
                       voiceFrame(u"VOICE_JOIN"_s, u"B"_s, u"u1"_s)}
        << QStringList{u"u2:on"_s} << QStringList{u"u3:on"_s, u"u1:on"_s};
    // u1 is listed in A, but the event names B: it must neither add u1 there nor change the entry
    // in A.
    QTest::newRow("state for someone not listed adds nobody")
        << QStringList{voiceFrame(u"VOICE_STATE"_s, u"B"_s, u"u1"_s, false)}
        << QStringList{u"u1:on"_s, u"u2:on"_s} << QStringList{};
    QTest::newRow("state replaces the listed entry")
        << QStringList{voiceFrame(u"VOICE_STATE"_s, u"A"_s, u"u2"_s, false)}
        << QStringList{u"u1:on"_s, u"u2:off"_s} << QStringList{};
    // u1 is still in A. A late leave for another room must not take the user out of the present
    // one.
    QTest::newRow("leave from another room removes nothing here")
        << QStringList{voiceFrame(u"VOICE_LEAVE"_s, u"B"_s, u"u1"_s)}
        << QStringList{u"u1:on"_s, u"u2:on"_s} << QStringList{};
    QTest::newRow("leave removes the user from that room")
        << QStringList{voiceFrame(u"VOICE_LEAVE"_s, u"A"_s, u"u1"_s)} << QStringList{u"u2:on"_s}
        << QStringList{};
    // A is emptied although no leave arrived for it. The null micOn counts as on, so the expected
    // entry is "u2:on".
    QTest::newRow("a new snapshot replaces every room")
        << QStringList{gatewayFrame(
               {{u"op"_s, u"READY"_s},
                {u"voiceStates"_s, QJsonArray{QJsonObject{{u"channelId"_s, u"B"_s},
                                                          {u"userId"_s, u"u2"_s},
                                                          {u"username"_s, u"U2"_s},
                                                          {u"micOn"_s, QJsonValue::Null}}}},
                {u"onlineUserIds"_s, QJsonArray()}})}
        << QStringList{} << QStringList{u"u2:on"_s};
}

void WorkspaceGatewayTest::voiceRosterFollowsEvents()
{
    QFETCH(QStringList, frames);
    QFETCH(QStringList, roomA);
    QFETCH(QStringList, roomB);

    openAlice();
    // openAlice() has already delivered an empty snapshot, and this one replaces it. Its entries
    // have no micOn, which counts as on, hence "u1:on" and "u2:on" in the expected lists.
    const QString snapshot =
        gatewayFrame({{u"op"_s, u"READY"_s},
                      {u"voiceStates"_s, QJsonArray{QJsonObject{{u"channelId"_s, u"A"_s},
                                                                {u"userId"_s, u"u1"_s},
                                                                {u"username"_s, u"U1"_s}},
                                                    QJsonObject{{u"channelId"_s, u"A"_s},
                                                                {u"userId"_s, u"u2"_s},
                                                                {u"username"_s, u"U2"_s}}}},
                      {u"onlineUserIds"_s, QJsonArray()}});
    // The snapshot goes out ahead of the row's frames in the same batch, so the events meet a
    // filled roster without a separate wait.
    QVERIFY(sendAndSettle(QStringList{snapshot} + frames));
    QCOMPARE(rosterEntries(m_workspace->rosterFor(u"A"_s)), roomA);
    QCOMPARE(rosterEntries(m_workspace->rosterFor(u"B"_s)), roomB);
}

// Each row is one event that must change nothing. Rows are built before init() has created the
// team, so ids known only later stand in the frame as placeholders.
void WorkspaceGatewayTest::eventsOutsideSelectionLeaveNoTrace_data()
{
    QTest::addColumn<QString>("event");
    // Filled in the test, where the ids are known: "%team", "%room" and "%bob".
    QTest::newRow("message for a room of another community")
        << messageFrame(QJsonObject{{u"id"_s, u"x1"_s},
                                    {u"channelId"_s, u"elsewhere"_s},
                                    {u"authorId"_s, u"%bob"_s},
                                    {u"authorUsername"_s, u"Bob"_s},
                                    {u"content"_s, u"uzakta"_s},
                                    {u"createdAt"_s, u"t"_s}});
    QTest::newRow("room created in another community") << gatewayFrame(
        {{u"op"_s, u"ROOM_CREATE"_s},
         {u"channelId"_s, u"other-community"_s},
         {u"room"_s,
          QJsonObject{{u"id"_s, u"r9"_s}, {u"name"_s, u"yeni"_s}, {u"kind"_s, u"TEXT"_s}}}});
    // The id is that of a listed room, but the name and the unread count differ, so a handler that
    // overwrote the existing row would be noticed.
    QTest::newRow("room created that is already listed")
        << gatewayFrame({{u"op"_s, u"ROOM_CREATE"_s},
                         {u"channelId"_s, u"%team"_s},
                         {u"room"_s, QJsonObject{{u"id"_s, u"%room"_s},
                                                 {u"name"_s, u"kopya"_s},
                                                 {u"kind"_s, u"TEXT"_s},
                                                 {u"unreadCount"_s, 7}}}});
    // The room id is a real one from the open team and only the community differs, so the event
    // must be judged by its community and not by the room id alone.
    QTest::newRow("room deleted in another community")
        << gatewayFrame({{u"op"_s, u"ROOM_DELETE"_s},
                         {u"channelId"_s, u"other-community"_s},
                         {u"room"_s, QJsonObject{{u"id"_s, u"%room"_s}}}});
    QTest::newRow("direct message for a conversation that is not open")
        << gatewayFrame({{u"op"_s, u"DM_CREATE"_s},
                         {u"conversationId"_s, u"d1"_s},
                         {u"message"_s, QJsonObject{{u"id"_s, u"m2"_s},
                                                    {u"content"_s, u"dm"_s},
                                                    {u"authorUsername"_s, u"B"_s},
                                                    {u"createdAt"_s, u"t"_s}}}});
}

void WorkspaceGatewayTest::eventsOutsideSelectionLeaveNoTrace()
{
    QFETCH(QString, event);
    openAlice();
    // The placeholders are replaced in the finished JSON text. "%room" becomes sohbet, a listed
    // room that isn't selected.
    event.replace(u"%team"_s, m_team.id)
        .replace(u"%room"_s, m_team.roomIds.at(1))
        .replace(u"%bob"_s, m_bob.userId);
    // Copies taken before the event, so that whole rows are compared afterwards and not just their
    // number.
    const QList<Room> textRooms = m_workspace->textRooms()->rows();
    const QList<Room> voiceRooms = m_workspace->voiceRooms()->rows();

    QVERIFY(sendAndSettle({event}));
    QCOMPARE(m_workspace->textRooms()->rows(), textRooms);
    QCOMPARE(m_workspace->voiceRooms()->rows(), voiceRooms);
    // The team is new and nothing was posted in it, so an empty list is the unchanged state.
    QCOMPARE(m_workspace->messages()->rowCount(), 0);
    QCOMPARE(m_workspace->dmMessages()->rowCount(), 0);
    QCOMPARE(m_workspace->selectedRoomId(), m_team.roomIds.at(0));
}

// An error sent by the gateway shows both as the raw error and on the error line, and changing the
// room must not wipe it.
void WorkspaceGatewayTest::gatewayErrorStaysOnErrorLine()
{
    openAlice();
    QVERIFY(sendAndSettle({gatewayFrame({{u"op"_s, u"ERROR"_s}, {u"error"_s, u"Yetkisiz"_s}})}));
    QCOMPARE(m_workspace->error(), u"Yetkisiz"_s);
    QCOMPARE(m_workspace->errorLine(), u"Yetkisiz"_s);
    m_workspace->selectRoom(m_team.roomIds.at(1));
    QCOMPARE(m_workspace->error(), u"Yetkisiz"_s);
}

void WorkspaceGatewayTest::burstIsFewModelChangesInOrder_data()
{
    QTest::addColumn<bool>("rooms");
    QTest::addColumn<int>("count");
    QTest::newRow("5,000 rooms created") << true << 5000;
    QTest::newRow("10,000 messages arriving in the open room") << false << 10000;
}

// Every tenth frame repeats the id before it with other content: the first one stays.
void WorkspaceGatewayTest::burstIsFewModelChangesInOrder()
{
    QFETCH(bool, rooms);
    QFETCH(int, count);
    openAlice();
    // The two models are different classes, so one branch needs the cast to give the expression a
    // common type.
    QAbstractItemModel *const model =
        rooms ? static_cast<QAbstractItemModel *>(m_workspace->textRooms())
              : m_workspace->messages();
    // Rooms start with genel and sohbet already listed (2), messages with none (0); the comparison
    // below begins after these rows.
    const int before = model->rowCount();
    const QString roomId = m_workspace->selectedRoomId();
    QStringList frames;
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        // For i = 9 the frame repeats "burst-8" with the text "kopya". One frame in ten is such a
        // repeat, so 5000 frames give 4500 new rows and 10000 give 9000.
        const bool repeat = i % 10 == 9;
        const QString id = u"burst-%1"_s.arg(repeat ? i - 1 : i);
        const QString text = repeat ? u"kopya"_s : u"n%1"_s.arg(i);
        frames.append(rooms ? roomFrame(u"ROOM_CREATE"_s, m_team.id, id, text)
                            : messageFrame(messageJson(id, roomId, m_bob, text)));
        if (!repeat)
            expected.append(text);
    }
    // Created after the workspace has loaded, so only the changes of the burst are counted. Fewer
    // than count / 20 insertions are allowed: 250 for the rooms and 500 for the messages.
    QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);

    QVERIFY(sendAndSettle(frames));
    QCOMPARE(model->rowCount(), before + expected.size());
    QStringList shown;
    for (int row = before; row < model->rowCount(); ++row)
        shown.append(model->index(row, 0)
                         .data(rooms ? RoomListModel::NameRole : int(MessageListModel::ContentRole))
                         .toString());
    QCOMPARE(shown, expected);
    // A reset would replace the whole list in one step and meet the limit on insertions too, so it
    // is ruled out separately.
    QCOMPARE(resets.size(), 0);
    // One insertion per frame of the burst, not one per event.
    QVERIFY2(insertions.size() < count / 20, qPrintable(QString::number(insertions.size())));
}

// A deletion right behind a burst of creations is applied after them.
void WorkspaceGatewayTest::laterEventSeesTheHeldOnes()
{
    openAlice();
    // All four frames go out together, so the deletion of r-a can arrive while its creation is
    // still held. Applied too early it would find nothing to remove, and r-a would appear
    // afterwards.
    QVERIFY(sendAndSettle({roomFrame(u"ROOM_CREATE"_s, m_team.id, u"r-a"_s, u"a"_s),
                           roomFrame(u"ROOM_CREATE"_s, m_team.id, u"r-b"_s, u"b"_s),
                           roomFrame(u"ROOM_DELETE"_s, m_team.id, u"r-a"_s, u"a"_s),
                           roomFrame(u"ROOM_CREATE"_s, m_team.id, u"r-c"_s, u"c"_s)}));
    QStringList ids;
    for (const Room &room : m_workspace->textRooms()->rows())
        ids.append(room.id);
    // Skips genel and sohbet, which come first; the new rooms follow in the order they were
    // created.
    QCOMPARE(ids.mid(2), (QStringList{u"r-b"_s, u"r-c"_s}));
    QVERIFY(!m_workspace->textRooms()->contains(u"r-a"_s));
}

QTEST_MAIN(WorkspaceGatewayTest)
#include "tst_workspace_gateway.moc"
