/*
 * Drives a GatewayClient against peers on loopback and checks its frames, its states and its retry
 * delays. Most tests build a ScriptedGatewayServer, start a Harness on its origin, wait for Open
 * and then send from one side while reading what the other side recorded. Inbound scripts finish
 * with an ERROR frame carrying "end-of-script", which the recorder counts apart from its calls, so
 * a test knows when everything before it has been handled. Retries go through a fake timer that
 * the test fires by hand, except in the last test, which leaves the option unset and waits in real
 * time.
 */
#include "FakeRetryTimer.h"
#include "GatewayClient.h"
#include "GatewayRecorder.h"
#include "ScriptedGatewayServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace zarimok;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

using Operation = std::function<void(GatewayClient &)>;
// Makes the alias usable as a QTest column type through addColumn and QFETCH. The macro
// specialises a Qt template, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(Operation)

namespace {

// The URL and the headers of the upgrade request are searched for this text, so it must stay
// distinctive enough not to turn up there by chance.
const QString token = QStringLiteral("tok-3f9a.secret");

// Text that is not a JSON object yields an empty object instead of an error, so a broken frame
// shows up as a failed comparison in the caller.
QJsonObject parse(const QString &frame)
{
    return QJsonDocument::fromJson(frame.toUtf8()).object();
}

// QJsonObject keeps its keys sorted, so the compact text starts with "op" and then has "token".
// Callers compare it as text, not as an object, so the client's frame must match it byte for byte.
QString identifyFrame()
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("op"), QStringLiteral("IDENTIFY")},
                                  {QStringLiteral("token"), token}})
            .toJson(QJsonDocument::Compact));
}

// A loopback port on which nothing listens: every attempt is refused at once.
quint16 unusedPort()
{
    // Port 0 lets the system pick a free port. The number is read before the probe is destroyed,
    // and the destructor then releases the port, so connecting is refused and a server can still
    // be bound to the same number later.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Gives the same form as ScriptedGatewayServer::origin(), for tests that need an origin before a
// server exists or with no gateway behind it.
QUrl originOnPort(quint16 port)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// Member order matters: client is declared last and so destroyed first, while the recorder its
// handlers report to still exists. timer does not own anything; the fake belongs to the options
// handed to the client, so don't use the pointer once the client is gone.
struct Harness
{
    GatewayRecorder recorder;
    FakeRetryTimer *timer = nullptr;
    std::unique_ptr<GatewayClient> client;

    // Call it once per test, with the peer already set up, since the client starts connecting on
    // construction. The 15 s default keeps the handshake limit out of the way of tests that are
    // not about it.
    void start(const QUrl &origin, bool withOptional = true,
               std::chrono::milliseconds handshakeTimeout = 15s)
    {
        auto fake = std::make_unique<FakeRetryTimer>();
        // Taken before the move below, which leaves fake empty.
        timer = fake.get();
        GatewayClient::Options options;
        options.origin = origin;
        options.retryTimer = std::move(fake);
        options.handshakeTimeout = handshakeTimeout;
        client = std::make_unique<GatewayClient>(token, recorder.handlers(withOptional),
                                                 std::move(options));
    }
};

} // namespace

// Qt Test finds the private slots through the meta-object. A slot ending in _data runs first and
// fills a table, then the slot of the same name runs once for each row.
class TestGatewayClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gatewayUrlFollowsOrigin_data();
    void gatewayUrlFollowsOrigin();
    void identifyIsFirstFrameAndTokenGoesNowhereElse();
    void inboundFrameIsDeliveredByItsRule_data();
    void inboundFrameIsDeliveredByItsRule();
    void missingOptionalCallbackDropsItsEvent();
    void burstIsDeliveredInArrivalOrder();
    void closeInsideCallbackStopsDelivery();
    void destroyingClientInsideCallbackIsSafe();
    void outboundFrameIsExact_data();
    void outboundFrameIsExact();
    void sendOutsideOpenIsDroppedNotQueued_data();
    void sendOutsideOpenIsDroppedNotQueued();
    void closeDuringPendingRetryOpensNothing();
    void failedAttemptSchedulesRetry_data();
    void failedAttemptSchedulesRetry();
    void reconnectDelaysDoubleToCapAndResetAfterOpen();
    void reconnectsWhenServerGoesAwayAndComesBack();
};

void TestGatewayClient::gatewayUrlFollowsOrigin_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("expected");
    QTest::newRow("http") << "http://127.0.0.1:8787"
                          << "ws://127.0.0.1:8787/ws";
    QTest::newRow("https") << "https://chat.example.org"
                           << "wss://chat.example.org/ws";
    // The slash of the origin and the one before "ws" must merge: the result is "/ws", not "//ws".
    QTest::newRow("trailing slash") << "https://chat.example.org/"
                                    << "wss://chat.example.org/ws";
    // A path in the origin is kept and "/ws" is appended to it, so a service mounted below a
    // prefix can be reached.
    QTest::newRow("path prefix") << "https://example.org/zarimok"
                                 << "wss://example.org/zarimok/ws";
}

void TestGatewayClient::gatewayUrlFollowsOrigin()
{
    QFETCH(QString, origin);
    QFETCH(QString, expected);
    QCOMPARE(gatewayUrl(QUrl(origin)).toString(), expected);
}

void TestGatewayClient::identifyIsFirstFrameAndTokenGoesNowhereElse()
{
    ScriptedGatewayServer server;
    QVERIFY(server.listen());
    Harness h;
    h.start(server.origin());
    // Checked before the event loop has run, so the client must already be Connecting when its
    // constructor returns.
    QCOMPARE(h.client->state(), GatewayClient::State::Connecting);

    QTRY_COMPARE(h.client->state(), GatewayClient::State::Open);
    // Compares the whole list, so a second frame or anything sent ahead of IDENTIFY fails here
    // too.
    QTRY_COMPARE(server.latestReceived(), QStringList{identifyFrame()});

    const QNetworkRequest request = server.requests.constFirst();
    QCOMPARE(request.url().path(), QStringLiteral("/ws"));
    QVERIFY(!request.url().toString().contains(token));
    // Goes through every header the server received, whatever its name, and prints the name of the
    // offending one on failure.
    for (const QByteArray &header : request.rawHeaderList())
        QVERIFY2(!request.rawHeader(header).contains(token.toUtf8()), header.constData());
}

void TestGatewayClient::inboundFrameIsDeliveredByItsRule_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QStringList>("expected");

    // Adds a text-frame row. The expected calls are decoded as UTF-8, so names such as "Ayşe"
    // compare equal to what the recorder writes.
    const auto row = [](const char *name, const char *frame,
                        std::initializer_list<const char *> expected) {
        QStringList calls;
        for (const char *call : expected)
            calls.append(QString::fromUtf8(call));
        QTest::newRow(name) << QByteArray(frame) << false << calls;
    };
    // Marks rows whose frame must be dropped: no callback runs, and the connection stays open.
    const std::initializer_list<const char *> none;

    // READY: the voice snapshot only when present, then always the online set.
    row("ready with both",
        R"({"op":"READY","voiceStates":[{"channelId":"v1","userId":"u1","username":"Ayşe",)"
        R"("micOn":false,"deafened":true}],"onlineUserIds":["u1","u2"]})",
        {"voiceSnapshot [v1/u1/Ayşe/mic0/deaf1]", "online [u1,u2]"});
    row("ready without voiceStates", R"({"op":"READY","onlineUserIds":["u2"]})", {"online [u2]"});
    // null counts as absent, so there is no snapshot call. The next row differs: an empty array is
    // a real snapshot of nobody and is delivered as "voiceSnapshot []".
    row("ready with null voiceStates", R"({"op":"READY","voiceStates":null,"onlineUserIds":[]})",
        {"online []"});
    row("ready with empty voiceStates", R"({"op":"READY","voiceStates":[],"onlineUserIds":["u1"]})",
        {"voiceSnapshot []", "online [u1]"});
    row("ready without onlineUserIds", R"({"op":"READY","voiceStates":[]})",
        {"voiceSnapshot []", "online []"});
    row("ready with neither", R"({"op":"READY"})", {"online []"});
    // Snapshot entries are read leniently. Missing names become empty text, and a flag that is not
    // a JSON boolean takes its default: "micOn":null gives mic1 and "deafened":"true" gives deaf0.
    // The numeric id 7 becomes the text "7".
    row("ready snapshot entry without names",
        R"({"op":"READY","voiceStates":[{"micOn":null,"deafened":"true"}],"onlineUserIds":[7]})",
        {"voiceSnapshot [///mic1/deaf0]", "online [7]"});

    row("presence join", R"({"op":"PRESENCE_JOIN","userId":"u1"})", {"presence u1 on"});
    row("presence leave", R"({"op":"PRESENCE_LEAVE","userId":"u1"})", {"presence u1 off"});
    row("presence with numeric id", R"({"op":"PRESENCE_JOIN","userId":42})", {"presence 42 on"});
    // For the id a presence event needs, missing, null and empty are treated alike: the event is
    // dropped.
    row("presence without userId", R"({"op":"PRESENCE_JOIN"})", none);
    row("presence with null userId", R"({"op":"PRESENCE_LEAVE","userId":null})", none);
    row("presence with empty userId", R"({"op":"PRESENCE_JOIN","userId":""})", none);

    // In the raw string \n is a JSON escape, while in the expected text it is a real line break,
    // so the row shows that content is unescaped. The <b> must come through unchanged.
    row("message",
        R"({"op":"MESSAGE_CREATE","message":{"id":"m1","channelId":"r1","authorId":"u1",)"
        R"("authorUsername":"Ayşe","content":"a\nb <b>","createdAt":"2026-01-02T03:04:05Z"}})",
        {"message m1|r1|u1|Ayşe|a\nb <b>|2026-01-02T03:04:05Z"});
    row("message missing", R"({"op":"MESSAGE_CREATE"})", none);
    row("message null", R"({"op":"MESSAGE_CREATE","message":null})", none);
    row("message without id",
        R"({"op":"MESSAGE_CREATE","message":{"channelId":"r1","authorId":"u1",)"
        R"("authorUsername":"A","content":"x","createdAt":"t"}})",
        none);

    row("typing", R"({"op":"TYPING_START","userId":"u1","username":"Ayşe","channelId":"r1"})",
        {"typing u1|Ayşe|r1"});
    // Unlike a snapshot entry, a typing event needs its names: a missing or an empty username
    // drops it.
    row("typing without username", R"({"op":"TYPING_START","userId":"u1","channelId":"r1"})", none);
    row("typing with empty username",
        R"({"op":"TYPING_START","userId":"u1","username":"","channelId":"r1"})", none);
    row("typing without channelId", R"({"op":"TYPING_START","userId":"u1","username":"A"})", none);

    // Absent flags mean microphone on and not deafened, hence mic1/deaf0.
    row("voice join, only the needed fields",
        R"({"op":"VOICE_JOIN","channelId":"v1","userId":"u1","username":"A"})",
        {"voiceJoin v1/u1/A/mic1/deaf0"});
    // The text "false" is not the boolean false, so micOn stays at its default of on; "true" as
    // text likewise leaves deafened off. The unknown field "screen" is ignored.
    row("voice join, flags as text and extra fields",
        R"({"op":"VOICE_JOIN","channelId":"v1","userId":"u1","username":"A",)"
        R"("micOn":"false","deafened":"true","screen":true})",
        {"voiceJoin v1/u1/A/mic1/deaf0"});
    row("voice state, flags set",
        R"({"op":"VOICE_STATE","channelId":"v1","userId":"u1","username":"A",)"
        R"("micOn":false,"deafened":true})",
        {"voiceState v1/u1/A/mic0/deaf1"});
    row("voice leave", R"({"op":"VOICE_LEAVE","channelId":"v1","userId":"u1","username":"A"})",
        {"voiceLeave v1/u1/A/mic1/deaf0"});
    // Even a leave has to carry the username; the ids alone are not enough.
    row("voice leave without username", R"({"op":"VOICE_LEAVE","channelId":"v1","userId":"u1"})",
        none);
    row("voice state with null channelId",
        R"({"op":"VOICE_STATE","channelId":null,"userId":"u1","username":"A"})", none);

    // channelId and authorId are absent and come out as the empty fields in "m2|||B". A direct
    // message is still delivered, because the conversation is named outside the message object.
    row("dm without room fields",
        R"({"op":"DM_CREATE","conversationId":"d1","message":{"id":"m2",)"
        R"("authorUsername":"B","content":"selam","createdAt":"t"}})",
        {"dm d1 m2|||B|selam|t"});
    row("dm without conversationId",
        R"({"op":"DM_CREATE","message":{"id":"m2","authorUsername":"B","content":"x",)"
        R"("createdAt":"t"}})",
        none);

    row("meme", R"({"op":"VOICE_MEME","content":"saat2","userId":"u1","username":"A"})",
        {"meme saat2|u1|A"});
    // Only the content is required here; the sender's fields fall back to empty text.
    row("meme without userId and username", R"({"op":"VOICE_MEME","content":"karakopek"})",
        {"meme karakopek||"});
    row("meme with empty content", R"({"op":"VOICE_MEME","content":"","userId":"u1"})", none);

    // A missing unreadCount is reported as 0, while a room lacking name and kind is dropped two
    // rows below.
    row("room create without unreadCount",
        R"({"op":"ROOM_CREATE","channelId":"c1","room":{"id":"r9","name":"genel","kind":"TEXT"}})",
        {"roomCreate c1 r9|genel|TEXT|0"});
    row("room create without room", R"({"op":"ROOM_CREATE","channelId":"c1"})", none);
    row("room create with incomplete room",
        R"({"op":"ROOM_CREATE","channelId":"c1","room":{"id":"r9"}})", none);

    // Deleting needs just the room's id, so a room object that would be too incomplete for
    // ROOM_CREATE is accepted here.
    row("room delete", R"({"op":"ROOM_DELETE","channelId":"c1","room":{"id":"r9"}})",
        {"roomDelete c1 r9"});
    row("room delete whose room has no id",
        R"({"op":"ROOM_DELETE","channelId":"c1","room":{"name":"genel"}})", none);
    row("room delete without community", R"({"op":"ROOM_DELETE","room":{"id":"r9"}})", none);

    row("member join",
        R"({"op":"MEMBER_JOIN","channelId":"c1","member":{"id":"u3","username":"Cem","role":"member"}})",
        {"memberJoin c1 u3|Cem|member"});
    row("member update",
        R"({"op":"MEMBER_UPDATE","channelId":"c1","member":{"id":"u3","username":"Cem","role":"admin"}})",
        {"memberUpdate c1 u3|Cem|admin"});
    row("member join without community",
        R"({"op":"MEMBER_JOIN","member":{"id":"u3","username":"Cem","role":"member"}})", none);
    // An update is not a partial change: the member must be complete, and a missing role drops the
    // event instead of clearing the role.
    row("member update without role",
        R"({"op":"MEMBER_UPDATE","channelId":"c1","member":{"id":"u3","username":"Cem"}})", none);
    row("member join with empty member id",
        R"({"op":"MEMBER_JOIN","channelId":"c1","member":{"id":"","username":"C","role":"member"}})",
        none);
    row("member leave", R"({"op":"MEMBER_LEAVE","channelId":"c1","userId":"u3"})",
        {"memberLeave c1 u3"});
    row("member leave without userId", R"({"op":"MEMBER_LEAVE","channelId":"c1"})", none);
    row("channel delete", R"({"op":"CHANNEL_DELETE","channelId":"c1"})", {"channelDelete c1"});
    row("channel delete with empty id", R"({"op":"CHANNEL_DELETE","channelId":""})", none);
    // The brackets hold the conversation id. They are empty for a room message, whose room is
    // named by the channelId inside the message; the direct message in the next row gives [d1].
    row("message update in a room",
        R"({"op":"MESSAGE_UPDATE","message":{"id":"m1","channelId":"r1","authorId":"u1",)"
        R"("authorUsername":"A","content":"yeni","createdAt":"t","editedAt":"t2"}})",
        {"messageUpdate [] m1|r1|u1|A|yeni|t|t2"});
    row("message update of a direct message",
        R"({"op":"MESSAGE_UPDATE","conversationId":"d1","message":{"id":"m2",)"
        R"("authorUsername":"B","content":"x","createdAt":"t","editedAt":"t2"}})",
        {"messageUpdate [d1] m2|||B|x|t|t2"});
    // editedAt is optional in effect: the number 5 is not turned into text but read as empty, and
    // the update is still delivered.
    row("message update with editedAt not text",
        R"({"op":"MESSAGE_UPDATE","message":{"id":"m1","authorUsername":"A","content":"x",)"
        R"("createdAt":"t","editedAt":5}})",
        {"messageUpdate [] m1|||A|x|t|"});
    row("message update without message", R"({"op":"MESSAGE_UPDATE","conversationId":"d1"})", none);
    row("message delete in a room", R"({"op":"MESSAGE_DELETE","channelId":"r1","id":"m1"})",
        {"messageDelete m1 room[r1] dm[]"});
    row("message delete of a direct message",
        R"({"op":"MESSAGE_DELETE","conversationId":"d1","id":"m2"})",
        {"messageDelete m2 room[] dm[d1]"});
    row("message delete without id", R"({"op":"MESSAGE_DELETE","channelId":"r1"})", none);
    // A deletion must name exactly one place. With neither there is nothing to delete from, and
    // with both, as in the next row, the target is ambiguous, so both frames are dropped.
    row("message delete naming neither room nor conversation",
        R"({"op":"MESSAGE_DELETE","id":"m1"})", none);
    row("message delete naming both",
        R"({"op":"MESSAGE_DELETE","channelId":"r1","conversationId":"d1","id":"m1"})", none);

    row("error", R"({"op":"ERROR","error":"Yetkisiz"})", {"error Yetkisiz"});
    row("error with empty text", R"({"op":"ERROR","error":""})", none);
    row("error with null text", R"({"op":"ERROR","error":null})", none);

    row("unknown op", R"({"op":"HELLO","userId":"u1"})", none);
    row("no op", R"({"userId":"u1"})", none);
    row("op not text", R"({"op":7})", none);
    // The object is cut off on purpose. This row and those after it cover input that does not
    // parse or parses to something other than an object.
    row("not JSON", R"({"op":"READY",)", none);
    row("JSON array", R"([{"op":"READY"}])", none);
    row("JSON text", R"("READY")", none);
    row("empty text frame", "", none);
    // Sent as text, the same bytes would give "online []", so the empty expectation shows that the
    // frame type alone is enough to drop it.
    QTest::newRow("binary frame") << QByteArray(R"({"op":"READY"})") << true << QStringList();
}

void TestGatewayClient::inboundFrameIsDeliveredByItsRule()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, binary);
    QFETCH(QStringList, expected);

    ScriptedGatewayServer server;
    QVERIFY(server.listen());
    Harness h;
    h.start(server.origin());
    // Open has to come first: the server's send methods use the newest connection, and there is
    // none until one has been accepted.
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Open);

    if (binary)
        server.sendBinary(frame);
    else
        server.sendText(QString::fromUtf8(frame));
    // A later frame on the same connection proves that a dropped one left it open.
    server.sendText(QStringLiteral(R"({"op":"ERROR","error":"end-of-script"})"));
    // Frames on one connection arrive in order, so once the marker is counted the frame under test
    // has been handled and calls is final. Without this wait, a row expecting no calls would pass
    // too early.
    QTRY_COMPARE(h.recorder.scriptsEnded, 1);
    QCOMPARE(h.recorder.calls, expected);
    QCOMPARE(h.client->state(), GatewayClient::State::Open);
    // One connection in total means the client did not quietly drop the link and reconnect after a
    // bad frame.
    QCOMPARE(server.connections.size(), 1);
}

void TestGatewayClient::missingOptionalCallbackDropsItsEvent()
{
    ScriptedGatewayServer server;
    QVERIFY(server.listen());
    Harness h;
    h.start(server.origin(), /*withOptional=*/false);
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Open);

    // TYPING_START is placed last and is the one frame here whose handler is still set. Its call
    // shows that the frames before it were dropped without disturbing the connection.
    for (
        const char *frame : {
            R"({"op":"READY","voiceStates":[],"onlineUserIds":["u1"]})",
            R"({"op":"PRESENCE_JOIN","userId":"u1"})",
            R"({"op":"VOICE_JOIN","channelId":"v1","userId":"u1","username":"A"})",
            R"({"op":"VOICE_LEAVE","channelId":"v1","userId":"u1","username":"A"})",
            R"({"op":"VOICE_STATE","channelId":"v1","userId":"u1","username":"A"})",
            R"({"op":"DM_CREATE","conversationId":"d1","message":{"id":"m","authorUsername":"B","content":"x","createdAt":"t"}})",
            R"({"op":"VOICE_MEME","content":"saat2"})",
            R"({"op":"ROOM_CREATE","channelId":"c1","room":{"id":"r","name":"n","kind":"TEXT"}})",
            R"({"op":"ROOM_DELETE","channelId":"c1","room":{"id":"r"}})",
            R"({"op":"TYPING_START","userId":"u1","username":"A","channelId":"r1"})",
        })
        server.sendText(QString::fromUtf8(frame));
    server.sendText(QStringLiteral(R"({"op":"ERROR","error":"end-of-script"})"));

    QTRY_COMPARE(h.recorder.scriptsEnded, 1);
    QCOMPARE(h.recorder.calls, QStringList{QStringLiteral("typing u1|A|r1")});
}

void TestGatewayClient::burstIsDeliveredInArrivalOrder()
{
    ScriptedGatewayServer server;
    QVERIFY(server.listen());
    Harness h;
    h.start(server.origin());
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Open);

    QStringList expected;
    // Alternates two kinds of event, so that handling one kind sooner than the other would show up
    // as a wrong order: 0 gives "typing 0|n|r", 1 gives "presence 1 on", 2 gives "typing 2|n|r".
    for (int i = 0; i < 200; ++i) {
        const QString user = QString::number(i);
        if (i % 2) {
            server.sendText(QStringLiteral(R"({"op":"PRESENCE_JOIN","userId":"%1"})").arg(user));
            expected.append(QStringLiteral("presence %1 on").arg(user));
        } else {
            server.sendText(
                QStringLiteral(
                    R"({"op":"TYPING_START","userId":"%1","username":"n","channelId":"r"})")
                    .arg(user));
            expected.append(QStringLiteral("typing %1|n|r").arg(user));
        }
    }
    server.sendText(QStringLiteral(R"({"op":"ERROR","error":"end-of-script"})"));
    QTRY_COMPARE(h.recorder.scriptsEnded, 1);
    QCOMPARE(h.recorder.calls, expected);
}

void TestGatewayClient::closeInsideCallbackStopsDelivery()
{
    ScriptedGatewayServer server;
    QVERIFY(server.listen());
    Harness h;
    h.start(server.origin());
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Open);
    // Runs from within the delivery of m1, so close() is called while the client is still working
    // through received frames.
    h.recorder.afterMessage = [&h](const Message &) { h.client->close(); };

    // Both frames travel together, so the second is usually read in the same batch.
    const QString message = QStringLiteral(
        R"({"op":"MESSAGE_CREATE","message":{"id":"%1","channelId":"r","authorId":"u",)"
        R"("authorUsername":"A","content":"x","createdAt":"t"}})");
    server.sendText(message.arg(u"m1"));
    server.sendText(message.arg(u"m2"));
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Closed);
    // Waits for the server's side as well, because the close code read below is known there only
    // after the closing handshake.
    QTRY_COMPARE(server.latest()->state(), QAbstractSocket::UnconnectedState);

    QCOMPARE(h.recorder.calls.size(), 1);
    QVERIFY(h.recorder.calls.constFirst().startsWith(u"message m1|"));
    QCOMPARE(server.latest()->closeCode(), QWebSocketProtocol::CloseCodeNormal);
    // A close asked for by the user must not request a retry, so the fake timer has recorded no
    // delay.
    QCOMPARE(h.timer->delays.size(), size_t(0));
}

void TestGatewayClient::destroyingClientInsideCallbackIsSafe()
{
    ScriptedGatewayServer server;
    QVERIFY(server.listen());
    Harness h;
    h.start(server.origin());
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Open);
    // Destroys the client while its own delivery code is still on the call stack. After a callback
    // returns, the client must therefore not touch its members without first checking that it
    // still exists. The recorder belongs to the harness and survives.
    h.recorder.afterMessage = [&h](const Message &) { h.client.reset(); };

    const QString message = QStringLiteral(
        R"({"op":"MESSAGE_CREATE","message":{"id":"%1","channelId":"r","authorId":"u",)"
        R"("authorUsername":"A","content":"x","createdAt":"t"}})");
    server.sendText(message.arg(u"m1"));
    server.sendText(message.arg(u"m2"));
    QTRY_VERIFY(!h.client);
    // The connection still ends cleanly once the event loop has run.
    QTRY_COMPARE(server.latest()->state(), QAbstractSocket::UnconnectedState);
    // m2 was sent before the client went away and must still not reach the recorder. From here on
    // h.timer must not be used, since its owner is gone.
    QCOMPARE(h.recorder.calls.size(), 1);
}

void TestGatewayClient::outboundFrameIsExact_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("reportsSent");

    // Covers quotes, a line break, markup, non-ASCII letters and an emoji that takes two UTF-16
    // units. The lambda below captures it by value because it runs after this function has
    // returned.
    const QString content = QStringLiteral("Merhaba \"dünya\"\n<b>çok</b> 🙂");
    QTest::newRow("sendMessage")
        << Operation([content](GatewayClient &c) { QVERIFY(c.sendMessage(u"r1"_s, content)); })
        << QByteArray(
               R"({"op":"MESSAGE_CREATE","channelId":"r1","content":"Merhaba \"dünya\"\n<b>çok</b> 🙂"})")
        << true;
    // The content must not be trimmed on its way out.
    QTest::newRow("sendMessage keeps white space")
        << Operation([](GatewayClient &c) { QVERIFY(c.sendMessage(u"r1"_s, u"  a  "_s)); })
        << QByteArray(R"({"op":"MESSAGE_CREATE","channelId":"r1","content":"  a  "})") << true;
    QTest::newRow("sendDm") << Operation([](GatewayClient &c) {
        QVERIFY(c.sendDm(u"d7"_s, u"selam"_s));
    }) << QByteArray(R"({"op":"DM_CREATE","conversationId":"d7","content":"selam"})")
                            << true;
    QTest::newRow("typing") << Operation([](GatewayClient &c) { c.typing(u"r1"_s); })
                            << QByteArray(R"({"op":"TYPING_START","channelId":"r1"})") << false;
    QTest::newRow("voiceJoin") << Operation([](GatewayClient &c) { c.voiceJoin(u"v1"_s); })
                               << QByteArray(R"({"op":"VOICE_JOIN","channelId":"v1"})") << false;
    QTest::newRow("voiceLeave") << Operation([](GatewayClient &c) { c.voiceLeave(); })
                                << QByteArray(R"({"op":"VOICE_LEAVE"})") << false;
    QTest::newRow("voiceState mic off")
        << Operation([](GatewayClient &c) { c.voiceState(false, false); })
        << QByteArray(R"({"op":"VOICE_STATE","micOn":false,"deafened":false})") << false;
    QTest::newRow("voiceState deafened")
        << Operation([](GatewayClient &c) { c.voiceState(true, true); })
        << QByteArray(R"({"op":"VOICE_STATE","micOn":true,"deafened":true})") << false;
    QTest::newRow("voiceMeme") << Operation([](GatewayClient &c) { c.voiceMeme(u"zirvedek"_s); })
                               << QByteArray(R"({"op":"VOICE_MEME","content":"zirvedek"})")
                               << false;
}

void TestGatewayClient::outboundFrameIsExact()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, expected);

    ScriptedGatewayServer server;
    QVERIFY(server.listen());
    Harness h;
    h.start(server.origin());
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Open);

    // A failed QVERIFY inside the operation returns from the lambda, not from this function, but
    // the row is still reported as failed.
    operation(*h.client);
    // Index 0 is IDENTIFY and index 1 the frame of the operation, hence two.
    QTRY_COMPARE(server.latestReceived().size(), 2);
    // Equal as objects: the same fields with the same values and types, nothing more.
    QCOMPARE(parse(server.latestReceived().at(1)), QJsonDocument::fromJson(expected).object());
}

void TestGatewayClient::sendOutsideOpenIsDroppedNotQueued_data()
{
    QTest::addColumn<QString>("phase");
    QTest::newRow("connecting") << QStringLiteral("connecting");
    QTest::newRow("waiting after a close") << QStringLiteral("waiting");
}

void TestGatewayClient::sendOutsideOpenIsDroppedNotQueued()
{
    QFETCH(QString, phase);

    ScriptedGatewayServer server;
    QVERIFY(server.listen());
    Harness h;
    h.start(server.origin());
    // In the waiting phase the first connection has ended and the retry is left to the fake timer.
    // In the connecting phase the event loop has not run yet, so the handshake cannot have
    // finished.
    if (phase == u"waiting") {
        QTRY_COMPARE(h.client->state(), GatewayClient::State::Open);
        server.dropConnections();
        QTRY_COMPARE(h.client->state(), GatewayClient::State::Waiting);
    } else {
        QCOMPARE(h.client->state(), GatewayClient::State::Connecting);
    }

    // These two report the drop through their result. The five calls after them return nothing, so
    // their check is the content of the connection opened later.
    QVERIFY(!h.client->sendMessage(u"r1"_s, u"kayıp"_s));
    QVERIFY(!h.client->sendDm(u"d1"_s, u"kayıp"_s));
    h.client->typing(u"r1"_s);
    h.client->voiceJoin(u"v1"_s);
    h.client->voiceLeave();
    h.client->voiceState(true, false);
    h.client->voiceMeme(u"saat2"_s);

    h.timer->fire();
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Open);
    // A frame sent now must follow IDENTIFY directly: nothing was kept from before.
    QVERIFY(h.client->sendMessage(u"r1"_s, u"şimdi"_s));
    // Seven calls were made too early. Had one been queued, it would sit at index 1 in place of
    // the message sent just now, and the content check below would fail.
    QTRY_COMPARE(server.latestReceived().size(), 2);
    QCOMPARE(server.latestReceived().at(0), identifyFrame());
    QCOMPARE(parse(server.latestReceived().at(1)).value(u"content"_s).toString(), u"şimdi"_s);
}

void TestGatewayClient::closeDuringPendingRetryOpensNothing()
{
    Harness h;
    h.start(originOnPort(unusedPort()));
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Waiting);
    QVERIFY(h.timer->isPending());
    // Created after Waiting was reached, so it counts just what follows: the one change to Closed.
    // The late callback must not add another.
    QSignalSpy stateChanges(h.client.get(), &GatewayClient::stateChanged);

    h.client->close();
    QCOMPARE(h.client->state(), GatewayClient::State::Closed);
    QVERIFY(!h.timer->isPending());
    // Even a timer that fires after all (its cancellation lost the race) opens nothing.
    h.timer->lastCallback();
    QCOMPARE(h.client->state(), GatewayClient::State::Closed);
    // Looks for sockets among the client's children, which would reveal an attempt that was
    // started without a change of state.
    QVERIFY(h.client->findChildren<QWebSocket *>().isEmpty());
    QCOMPARE(stateChanges.size(), 1);
    QVERIFY(!h.client->sendMessage(u"r1"_s, u"x"_s));
}

void TestGatewayClient::failedAttemptSchedulesRetry_data()
{
    QTest::addColumn<QString>("peer");
    QTest::newRow("connection refused") << QStringLiteral("refused");
    QTest::newRow("upgrade answered with 404") << QStringLiteral("http404");
    QTest::newRow("handshake never answered") << QStringLiteral("silent");
}

void TestGatewayClient::failedAttemptSchedulesRetry()
{
    QFETCH(QString, peer);

    QTcpServer tcp;
    QVERIFY(tcp.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&tcp, &QTcpServer::newConnection, &tcp, [&tcp, peer] {
        while (QTcpSocket *socket = tcp.nextPendingConnection()) {
            // The silent peer accepts the connection and then leaves it alone, so nothing but the
            // client's handshake limit can end the attempt.
            if (peer != u"http404")
                continue;
            // The socket is also the context object, so the handler goes away together with it.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // A complete HTTP reply with an empty body, so the client sees a proper refusal of
                // the upgrade and not merely a lost connection.
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    const quint16 port = peer == u"refused" ? unusedPort() : tcp.serverPort();

    Harness h;
    // 300 ms lets the silent row finish within the 5 s that QTRY_COMPARE waits by default; the
    // usual 15 s limit would not.
    h.start(originOnPort(port), true, 300ms);
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Waiting);
    // Exactly one delay: a failure that surfaces more than once, say as an error and then as a
    // disconnect, must not schedule two retries.
    QCOMPARE(h.timer->delays, std::vector<std::chrono::milliseconds>{800ms});
    // Allows for the failed socket still waiting to be deleted, but not for a second one beside
    // it.
    QVERIFY(h.client->findChildren<QWebSocket *>().size() <= 1);
}

void TestGatewayClient::reconnectDelaysDoubleToCapAndResetAfterOpen()
{
    const quint16 port = unusedPort();
    Harness h;
    h.start(originOnPort(port));

    // Every attempt refused: the attempts start 0.8, 2.4, 5.6, 12, 20, 28 s after the first
    // close and every 8 s after that.
    std::vector<qint64> startsAfterFirstClose;
    // Sums the delays the client asked for, not time that passed. They run 800, 1600, 3200, 6400
    // and then 8000, because doubling 6400 to 12800 exceeds the cap.
    qint64 elapsed = 0;
    for (int attempt = 0; attempt < 9; ++attempt) {
        QTRY_COMPARE(h.timer->delays.size(), size_t(attempt + 1));
        QCOMPARE(h.client->state(), GatewayClient::State::Waiting);
        elapsed += h.timer->delays.back().count();
        startsAfterFirstClose.push_back(elapsed);
        h.timer->fire();
        // The attempt starts inside fire(), so the state is checked without waiting.
        QCOMPARE(h.client->state(), GatewayClient::State::Connecting);
    }
    QCOMPARE(startsAfterFirstClose,
             (std::vector<qint64>{800, 2400, 5600, 12000, 20000, 28000, 36000, 44000, 52000}));

    // The service comes up: the attempt in flight fails, the next one opens.
    QTRY_COMPARE(h.timer->delays.size(), size_t(10));
    ScriptedGatewayServer server;
    QVERIFY(server.listen(port));
    h.timer->fire();
    QTRY_COMPARE(h.client->state(), GatewayClient::State::Open);
    QTRY_COMPARE(server.latestReceived(), QStringList{identifyFrame()});

    // After a connection that opened, the schedule starts over at 0.8 s.
    server.stop();
    QTRY_COMPARE(h.timer->delays.size(), size_t(11));
    QCOMPARE(h.timer->delays.back(), 800ms);
    // Refused again, since the server has stopped. The 1600 ms that follows shows that doubling
    // resumes from the reset value instead of staying at 800.
    h.timer->fire();
    QTRY_COMPARE(h.timer->delays.size(), size_t(12));
    QCOMPARE(h.timer->delays.back(), 1600ms);
}

void TestGatewayClient::reconnectsWhenServerGoesAwayAndComesBack()
{
    ScriptedGatewayServer first;
    QVERIFY(first.listen());
    const quint16 port = first.port();
    // Declared before the client so that it is destroyed after it.
    GatewayRecorder recorder;
    GatewayClient::Options options;
    options.origin = first.origin();
    // No retryTimer is set, so the waits below take real time and the timeouts are longer than the
    // default.
    GatewayClient client(token, recorder.handlers(), std::move(options));
    QTRY_COMPARE(client.state(), GatewayClient::State::Open);

    // The service drops the connection but keeps listening: back after one short wait.
    first.dropConnections();
    QTRY_COMPARE(client.state(), GatewayClient::State::Waiting);
    QTRY_COMPARE_WITH_TIMEOUT(first.connections.size(), 2, 5000);
    QTRY_COMPARE(client.state(), GatewayClient::State::Open);
    // The server keeps its lists by connection index, so entry 1 holds the frames of the second
    // connection, which must identify itself anew.
    QTRY_COMPARE(first.received.at(1), QStringList{identifyFrame()});

    // The service goes away entirely and comes back on the same port later.
    first.stop();
    QTRY_COMPARE(client.state(), GatewayClient::State::Waiting);
    QSignalSpy attempts(&client, &GatewayClient::stateChanged);
    // The two changes are Waiting to Connecting and back to Waiting.
    QTRY_VERIFY_WITH_TIMEOUT(attempts.count() >= 2, 5000); // one refused attempt at least
    ScriptedGatewayServer second;
    QVERIFY(second.listen(port));
    // The schedule restarted after the last Open, so the waits are still short at this point and
    // fit well within 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), GatewayClient::State::Open, 10000);
    QTRY_COMPARE(second.latestReceived(), QStringList{identifyFrame()});

    // Still a live connection both ways.
    second.sendText(QStringLiteral(R"({"op":"PRESENCE_JOIN","userId":"u5"})"));
    // The recorder has served every connection of this client, so the single entry also shows that
    // reconnecting produced no calls of its own.
    QTRY_COMPARE(recorder.calls, QStringList{QStringLiteral("presence u5 on")});
    client.typing(u"r1"_s);
    QTRY_COMPARE(second.latestReceived().size(), 2);
}

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestGatewayClient)
#include "tst_gatewayclient.moc"
