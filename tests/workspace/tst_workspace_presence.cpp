// Presence across gateway connections: the workspace says again where the user is in voice on
// every new connection (the service forgets it when the connection ends or the service
// restarts), and tells the views while the connection is down. REST goes to a real
// zarimok-server; the gateway is scripted by the test, which decides when it goes away and
// when READY comes.
#include "FakeMedia.h"
#include "FakeRetryTimer.h"
#include "GatewayClient.h"
#include "GatewayStatus.h"
#include "ScriptedVoiceWorkspace.h"
#include "SettledFrames.h"
#include "session/VoiceSession.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// An end marker and not test data. voiceSentOnLatest() strips every frame that names this clip, so
// a test that checked a real meme with the same name would not see it.
const QString probeClip = u"saat2"_s;

// A READY with both lists empty: a service that knows nobody in voice and nobody online, as right
// after a restart.
QString readyFrame()
{
    return gatewayFrame({{u"op"_s, u"READY"_s},
                         {u"voiceStates"_s, QJsonArray()},
                         {u"onlineUserIds"_s, QJsonArray()}});
}

} // namespace

// The two tests on GatewayStatus alone build their own server and client with a fake retry timer.
// The two on voice use the workspace that init() opens, with media rooms scripted through m_rooms,
// and read what the client sent from the scripted gateway. takeGatewayDown() has to come before
// bringGatewayBack(), which undoes its hook.
class WorkspacePresenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void statusFollowsConnectionUntilReady();
    void firstAttemptFailingShowsConnectionLost();
    void newConnectionAnnouncesVoiceAgain_data();
    void newConnectionAnnouncesVoiceAgain();
    void readyOfAnnouncingConnectionAnnouncesNothing();

private:
    // The voice frames of the latest connection, once a probe sent after them has arrived:
    // whatever the client sent before the probe is then in the list.
    QStringList voiceSentOnLatest();
    void takeGatewayDown();
    void bringGatewayBack();

    // One process serves the whole run, so accounts of earlier tests stay on it and names must
    // differ.
    ServerProcess m_server;
    int m_counter = 0;
    ScriptedVoiceWorkspace m_scripted;
    // Shared with the workspace through its options, so that a test can reach the room the
    // workspace opened and end it from the media side.
    std::shared_ptr<FakeRoomFactory> m_rooms;
    // This and m_gateway point into objects m_scripted owns. init() sets them anew for each test;
    // they must not be used once cleanup() has closed it.
    WorkspaceController *m_workspace = nullptr;
    ScriptedGatewayServer *m_gateway = nullptr;
    // Held between takeGatewayDown() and bringGatewayBack(); while it is connected, new attempts
    // are refused.
    QMetaObject::Connection m_refusing;
};

void WorkspacePresenceTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void WorkspacePresenceTest::init()
{
    // QtTest calls init() for every data row too, so a full run in declared order uses ayla1 and
    // ayla2 for the status tests, ayla3 to ayla8 for the six rows and ayla9 for the last test.
    QVERIFY(m_scripted.prepare(m_server, u"ayla%1"_s.arg(++m_counter)));
    m_gateway = m_scripted.gateway.get();
    m_rooms = std::make_shared<FakeRoomFactory>();
    WorkspaceController::Options options;
    options.mediaRooms = m_rooms;
    options.cues.playJoinCue = [] {};
    options.cues.playMemeClip = [](const QString &) {};
    QVERIFY(m_scripted.open(std::move(options)));
    m_workspace = m_scripted.workspace.get();
}

void WorkspacePresenceTest::cleanup()
{
    m_scripted.close();
}

// On a timeout the result is a list with one explanatory entry. It equals no expected list, so the
// caller's QCOMPARE fails and prints the reason.
QStringList WorkspacePresenceTest::voiceSentOnLatest()
{
    m_workspace->sendVoiceMeme(probeClip);
    const QString probe = u"VOICE_MEME "_s + probeClip;
    if (!QTest::qWaitFor([&] {
            const QStringList sent = voiceFramesIn(m_gateway->latestReceived());
            return !sent.isEmpty() && sent.last() == probe;
        }))
        return {u"probe never arrived"_s};
    QStringList sent = voiceFramesIn(m_gateway->latestReceived());
    // Takes out the probes of earlier calls on the same connection as well: probe, VOICE_JOIN,
    // VOICE_STATE, probe becomes VOICE_JOIN, VOICE_STATE.
    sent.removeAll(probe);
    return sent;
}

// The service goes away: the current connection ends and every attempt is refused at once,
// until bringGatewayBack().
void WorkspacePresenceTest::takeGatewayDown()
{
    GatewayClient *client = gatewayOf(*m_workspace);
    // Hooked up before the connection is dropped, so that the very first retry already meets a
    // refusal. The refusal is armed again whenever the client starts connecting.
    m_refusing =
        connect(client, &GatewayClient::stateChanged, this, [this](GatewayClient::State state) {
            if (state == GatewayClient::State::Connecting)
                m_scripted.relay->failNext(u" /ws"_s, u"down"_s);
        });
    m_gateway->dropConnections();
    // Returning only in Waiting means the caller's next steps happen while the client knows it is
    // down.
    QTRY_COMPARE(client->state(), GatewayClient::State::Waiting);
}

void WorkspacePresenceTest::bringGatewayBack()
{
    disconnect(m_refusing);
    // Counted before waiting, so that the old, dropped connection cannot pass for the new one.
    const qsizetype before = m_gateway->connections.size();
    // The retry delay has grown while the service was away.
    QTRY_VERIFY_WITH_TIMEOUT(m_gateway->connections.size() > before, 15000);
    QVERIFY(waitForGateway(*m_workspace));
}

void WorkspacePresenceTest::statusFollowsConnectionUntilReady()
{
    ScriptedGatewayServer gateway;
    QVERIFY(gateway.listen());
    // The options, and then the client, own the timer. The raw pointer stays so that the test can
    // fire the retry when it wants.
    auto *retry = new FakeRetryTimer;
    GatewayClient::Options options;
    options.origin = gateway.origin();
    options.retryTimer.reset(retry);
    GatewayClient client(u"token"_s,
                         GatewayHandlers([](const Message &) {},
                                         [](const QString &, const QString &, const QString &) {}),
                         std::move(options));
    GatewayStatus status(&client);
    // The pairs this test walks through are: first attempt (false, false), READY (false, true),
    // dropped (true, false), open again (true, false), READY (false, true).
    const auto shows = [&status](bool lost, bool known) {
        return status.connectionLost() == lost && status.presenceKnown() == known;
    };

    // The first connection lost nothing, but presence is not known before its READY.
    QVERIFY(shows(false, false));
    QTRY_COMPARE(client.state(), GatewayClient::State::Open);
    QVERIFY(shows(false, false));
    gateway.sendText(readyFrame());
    QTRY_VERIFY(shows(false, true));

    gateway.dropConnections();
    QTRY_COMPARE(client.state(), GatewayClient::State::Waiting);
    QVERIFY(shows(true, false));

    // Open again, but the service has not yet said who is where: still down for the user.
    retry->fire();
    QTRY_COMPARE(client.state(), GatewayClient::State::Open);
    QVERIFY(shows(true, false));
    // Created after the reconnect so that it counts the READY alone. Both flags flip there, yet
    // the views must hear a single change.
    QSignalSpy changed(&status, &GatewayStatus::changed);
    gateway.sendText(readyFrame());
    QTRY_VERIFY(shows(false, true));
    QCOMPARE(changed.count(), 1);
}

void WorkspacePresenceTest::firstAttemptFailingShowsConnectionLost()
{
    ScriptedGatewayServer gateway;
    QVERIFY(gateway.listen());
    const QUrl origin = gateway.origin();
    gateway.stop();
    GatewayClient::Options options;
    options.origin = origin;
    // The test does not fire this timer, so the client stays in Waiting while the status is
    // checked.
    options.retryTimer = std::make_unique<FakeRetryTimer>();
    GatewayClient client(u"token"_s,
                         GatewayHandlers([](const Message &) {},
                                         [](const QString &, const QString &, const QString &) {}),
                         std::move(options));
    GatewayStatus status(&client);
    QTRY_COMPARE(client.state(), GatewayClient::State::Waiting);
    QVERIFY(status.connectionLost());
    QVERIFY(!status.presenceKnown());
}

void WorkspacePresenceTest::newConnectionAnnouncesVoiceAgain_data()
{
    QTest::addColumn<bool>("joinedBefore");
    QTest::addColumn<QString>("whileDown");
    QTest::addColumn<QStringList>("onNewConnection");

    // The room id differs for every row and is known only after init(), which runs after this
    // function. The rows therefore carry a %ses placeholder that the test replaces.
    const QStringList joinAndFlags{u"VOICE_JOIN %ses"_s, u"VOICE_STATE mic hearing"_s};
    QTest::newRow("a connected session is announced with its flags")
        << true << u"nothing"_s << joinAndFlags;
    QTest::newRow("flags changed while down go out as they are now")
        << true << u"mute"_s << QStringList{u"VOICE_JOIN %ses"_s, u"VOICE_STATE muted hearing"_s};
    QTest::newRow("a leave while down is not undone") << true << u"leave"_s << QStringList{};
    QTest::newRow("a session the media server ended while down is not announced")
        << true << u"media-drop"_s << QStringList{};
    QTest::newRow("a join made while down is announced at READY")
        << false << u"join"_s << joinAndFlags;
    QTest::newRow("no voice session, nothing to announce")
        << false << u"nothing"_s << QStringList{};
}

void WorkspacePresenceTest::newConnectionAnnouncesVoiceAgain()
{
    QFETCH(bool, joinedBefore);
    QFETCH(QString, whileDown);
    QFETCH(QStringList, onNewConnection);
    const QString ses = m_scripted.ses;
    onNewConnection.replaceInStrings(u"%ses"_s, ses);

    if (joinedBefore) {
        m_workspace->joinVoiceRoom(ses);
        // The two frames are VOICE_JOIN and VOICE_STATE. Waiting for both makes sure the first
        // connection has announced the session before it is dropped.
        QTRY_COMPARE(voiceFramesIn(m_gateway->latestReceived()).size(), 2);
    }
    takeGatewayDown();
    VoiceSession *voice = m_workspace->voice();
    if (whileDown == u"mute") {
        voice->toggleMic();
        QTRY_VERIFY(!voice->micOn());
    } else if (whileDown == u"leave") {
        m_workspace->leaveVoiceRoom();
        QTRY_VERIFY(!voice->session());
    } else if (whileDown == u"media-drop") {
        // The session ends from the media side, without the user leaving; a later READY must not
        // bring it back.
        m_rooms->last()->dropFromServer();
        QTRY_VERIFY(!voice->session());
    } else if (whileDown == u"join") {
        // Joining works without the gateway, because the media room connects on its own. Only the
        // announcement has to wait for READY.
        m_workspace->joinVoiceRoom(ses);
        QTRY_COMPARE(m_workspace->connectedVoiceRoomId(), ses);
    }
    bringGatewayBack();

    // Nothing is said before READY: the service has not taken IDENTIFY yet.
    QCOMPARE(voiceSentOnLatest(), QStringList());
    m_gateway->sendText(readyFrame());
    QTRY_VERIFY(m_workspace->gatewayStatus()->presenceKnown());
    // For the mute row the session was announced as "mic hearing" on the old connection, and the
    // new one must get "muted hearing": the flags are read at READY, not replayed.
    QCOMPARE(voiceSentOnLatest(), onNewConnection);
}

void WorkspacePresenceTest::readyOfAnnouncingConnectionAnnouncesNothing()
{
    const QString ses = m_scripted.ses;
    m_workspace->joinVoiceRoom(ses);
    QTRY_COMPARE(voiceFramesIn(m_gateway->latestReceived()).size(), 2);
    m_gateway->sendText(readyFrame());
    QTRY_VERIFY(m_workspace->gatewayStatus()->presenceKnown());
    // A second READY on the connection that already carried the announcement. The list below must
    // still hold one join and one state, not a repeated pair.
    QVERIFY(deliverAndSettle(*m_gateway, *m_workspace, {readyFrame()}));
    QCOMPARE(voiceSentOnLatest(),
             (QStringList{u"VOICE_JOIN "_s + ses, u"VOICE_STATE mic hearing"_s}));
}

QTEST_MAIN(WorkspacePresenceTest)
#include "tst_workspace_presence.moc"
