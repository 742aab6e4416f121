// Real voice sessions of different users through the test media server and zarimok-server,
// with real sound devices: what one says, the other hears, and every control reaches it.
#include "MediaTestRoom.h"
#include "TestMainWithoutTeardown.h"
#include "VoiceTestClient.h"
#include "prefs/VoicePrefs.h"
#include "rest/ApiClient.h"
#include "session/VoiceSession.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <memory>

using namespace zarimok;
using namespace zarimok::test;

// Each test puts its own clients into m_clients, brings them into the one room opened by
// initTestCase, and plays a sine tone into a client's talk sink. It then changes a control on one
// session and polls what another client hears or which tiles it shows, because sound and state
// cross the media server with a delay. cleanup takes the players and clients apart again, so the
// room is empty for the next test.
class VoiceEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void speechReachesTheOtherClientAtItsPitch();
    void muteStopsTheVoiceAndUnmuteRestoresIt();
    void deafenSilencesEveryRemoteTrack();
    void zeroVolumeSilencesOnlyThatParticipant();
    void statusAndMetadataReachTheOthersAndLateJoiners();
    void leavingRemovesTheTile();
    void speakerThatDisappearsGivesWayToTheDefault();

private:
    std::unique_ptr<Client> makeClient(const QString &name);
    void join(Client &client);
    void joinAll(std::initializer_list<Client *> clients);

    QUrl m_origin;
    MediaTestRoom m_room;
    TestAccount m_owner;
    // Held by pointer so that the `Client &` references the tests take stay valid when a later
    // push_back makes the vector grow, as when the third client joins late in the metadata test.
    std::vector<std::unique_ptr<Client>> m_clients;
    // The first speaker's tone. As a member it outlives a check that returns early from a test,
    // and cleanup can stop it before the clients go.
    std::unique_ptr<SinkPlayer> m_voice;
};

void VoiceEndToEnd::initTestCase()
{
    // A skip here skips the whole test class, since no test can run without the media setup.
    if (const QString reason = mediaSkipReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    // Each run has a home of its own for the stored voice preferences (see with-own-home.sh).
    QStandardPaths::setTestModeEnabled(true);
    VoiceTestRoom shared;
    openVoiceTestRoom(shared);
    // A failed check inside a helper returns only from that helper, so the caller has to ask
    // before it uses the result.
    if (QTest::currentTestFailed())
        return;
    m_origin = shared.origin;
    m_owner = shared.owner;
    m_room = shared.room;
}

void VoiceEndToEnd::cleanup()
{
    // The player feeds a client's talk sink, so it stops before that client is destroyed.
    m_voice.reset();
    // Every session is told to leave before any is waited for, so the leaves overlap instead of
    // adding up. A session that is already Idle, such as one that left during its test, is passed
    // over.
    for (auto &client : m_clients) {
        if (client->session->state() != VoiceSession::State::Idle)
            client->session->leave();
    }
    // Leaving finishes later, through the event loop; the clients are destroyed only once each
    // session is Idle.
    for (auto &client : m_clients)
        QTRY_COMPARE(client->session->state(), VoiceSession::State::Idle);
    m_clients.clear();
}

std::unique_ptr<Client> VoiceEndToEnd::makeClient(const QString &name)
{
    return makeVoiceClient(m_origin, m_room, name);
}

void VoiceEndToEnd::join(Client &client)
{
    joinVoiceRoom(client, m_room);
}

// Joins the clients one after another, then waits until each sees the whole room. A client's own
// tile counts too, so with three clients each must show three tiles. This holds only if nobody
// else is in the room.
void VoiceEndToEnd::joinAll(std::initializer_list<Client *> clients)
{
    for (Client *client : clients) {
        join(*client);
        if (QTest::currentTestFailed())
            return;
    }
    for (Client *client : clients)
        QTRY_COMPARE_WITH_TIMEOUT(client->session->tiles().size(), qsizetype(clients.size()),
                                  15000);
}

void VoiceEndToEnd::speechReachesTheOtherClientAtItsPitch()
{
    m_clients.push_back(makeClient(QStringLiteral("ali")));
    m_clients.push_back(makeClient(QStringLiteral("ayse")));
    Client &a = *m_clients[0];
    Client &b = *m_clients[1];
    joinAll({&a, &b});
    m_voice = std::make_unique<SinkPlayer>(a.talkSink(), sine(kTone, 60));
    // heard() is the failure message: it tells what b did receive when the tone never came.
    QTRY_VERIFY2_WITH_TIMEOUT(b.hears(kTone), b.heard().constData(), 15000);
    QVERIFY(b.tile(a.account.userId)->micOn);
    // Nobody speaks into b's microphone: a hears nothing of it.
    QVERIFY(!a.hears(kTone));
}

void VoiceEndToEnd::muteStopsTheVoiceAndUnmuteRestoresIt()
{
    m_clients.push_back(makeClient(QStringLiteral("can")));
    m_clients.push_back(makeClient(QStringLiteral("ece")));
    Client &a = *m_clients[0];
    Client &b = *m_clients[1];
    joinAll({&a, &b});
    m_voice = std::make_unique<SinkPlayer>(a.talkSink(), sine(kTone, 60));
    QTRY_VERIFY2_WITH_TIMEOUT(b.hears(kTone), b.heard().constData(), 15000);

    a.session->toggleMic();
    QTRY_VERIFY_WITH_TIMEOUT(b.silent(), 5000);
    // The microphone state shown on the tile is polled separately, as it need not change at the
    // same moment as the sound.
    QTRY_VERIFY(!b.tile(a.account.userId)->micOn);
    a.session->toggleMic();
    QTRY_VERIFY2_WITH_TIMEOUT(b.hears(kTone), b.heard().constData(), 5000);
    QTRY_VERIFY(b.tile(a.account.userId)->micOn);
}

void VoiceEndToEnd::deafenSilencesEveryRemoteTrack()
{
    m_clients.push_back(makeClient(QStringLiteral("deniz")));
    m_clients.push_back(makeClient(QStringLiteral("efe")));
    m_clients.push_back(makeClient(QStringLiteral("filiz")));
    Client &a = *m_clients[0];
    Client &b = *m_clients[1];
    Client &c = *m_clients[2];
    joinAll({&a, &b, &c});
    // Two speakers at different pitches; c hears both until it deafens.
    m_voice = std::make_unique<SinkPlayer>(a.talkSink(), sine(kTone, 60));
    // A local player ends with the test function, before cleanup destroys the client it plays
    // into.
    SinkPlayer second(b.talkSink(), sine(660, 60));
    // This measures the loudness of the whole mix, whatever the pitch. The silence expected after
    // deafening therefore needs both tones to be gone.
    QTRY_VERIFY2_WITH_TIMEOUT(rms(c.recent()) > 0.03, c.heard().constData(), 15000);

    c.session->toggleDeafen();
    QTRY_VERIFY_WITH_TIMEOUT(c.silent(), 5000);
    QVERIFY(b.session->micOn()); // deafening is c's own business
    c.session->toggleDeafen();
    QTRY_VERIFY2_WITH_TIMEOUT(rms(c.recent()) > 0.03, c.heard().constData(), 5000);
}

void VoiceEndToEnd::zeroVolumeSilencesOnlyThatParticipant()
{
    m_clients.push_back(makeClient(QStringLiteral("gul")));
    m_clients.push_back(makeClient(QStringLiteral("hakan")));
    m_clients.push_back(makeClient(QStringLiteral("irem")));
    Client &a = *m_clients[0];
    Client &b = *m_clients[1];
    Client &c = *m_clients[2];
    joinAll({&a, &b, &c});
    m_voice = std::make_unique<SinkPlayer>(a.talkSink(), sine(kTone, 60));
    SinkPlayer second(b.talkSink(), sine(kSecondTone, 60));
    // Each pitch is measured by itself, because the total loudness would stay up with only one
    // speaker left. The lambda reads c afresh on every poll.
    const auto hearsBoth = [&] {
        return c.level(kTone) > kAudible && c.level(kSecondTone) > kAudible;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(hearsBoth(), c.heard().constData(), 15000);

    c.session->setUserVolume(a.account.userId, 0);
    // Only b's tone is left in c's mix.
    QTRY_VERIFY2_WITH_TIMEOUT(c.level(kTone) < kGone && c.level(kSecondTone) > kAudible,
                              c.heard().constData(), 15000);
    // Back to full volume: a's voice must return without a new join, which shows that zero volume
    // did not end the reception for good.
    c.session->setUserVolume(a.account.userId, 1);
    QTRY_VERIFY2_WITH_TIMEOUT(hearsBoth(), c.heard().constData(), 15000);
}

void VoiceEndToEnd::statusAndMetadataReachTheOthersAndLateJoiners()
{
    m_clients.push_back(makeClient(QStringLiteral("kaan")));
    m_clients.push_back(makeClient(QStringLiteral("lale")));
    Client &a = *m_clients[0];
    Client &b = *m_clients[1];
    joinAll({&a, &b});
    a.session->toggleDeafen();
    // The tile is checked for null before its flag is read, since the condition is evaluated again
    // and again while tiles may still change.
    QTRY_VERIFY_WITH_TIMEOUT(b.tile(a.account.userId) && b.tile(a.account.userId)->deafened, 10000);

    // Someone who comes later learns it from the metadata alone.
    m_clients.push_back(makeClient(QStringLiteral("mert")));
    Client &c = *m_clients[2];
    // Only the newcomer joins; a and b are already in the room, so joinAll does not fit here.
    join(c);
    QTRY_VERIFY_WITH_TIMEOUT(c.tile(a.account.userId) && c.tile(a.account.userId)->deafened, 10000);
    // b never deafened, so a newcomer that marked everyone as deafened would fail here.
    QVERIFY(!c.tile(b.account.userId)->deafened);

    a.session->toggleDeafen();
    QTRY_VERIFY_WITH_TIMEOUT(!c.tile(a.account.userId)->deafened, 10000);
}

void VoiceEndToEnd::leavingRemovesTheTile()
{
    m_clients.push_back(makeClient(QStringLiteral("nur")));
    m_clients.push_back(makeClient(QStringLiteral("oya")));
    Client &a = *m_clients[0];
    Client &b = *m_clients[1];
    joinAll({&a, &b});
    a.session->leave();
    // tile() gives null once the participant is gone. The one tile left must be b's own, the local
    // one.
    QTRY_VERIFY_WITH_TIMEOUT(b.tile(a.account.userId) == nullptr, 10000);
    QCOMPARE(b.session->tiles().size(), qsizetype(1));
    QVERIFY(b.session->tiles().first().local);
}

void VoiceEndToEnd::speakerThatDisappearsGivesWayToTheDefault()
{
    m_clients.push_back(makeClient(QStringLiteral("pelin")));
    m_clients.push_back(makeClient(QStringLiteral("rana")));
    Client &a = *m_clients[0];
    Client &b = *m_clients[1];
    joinAll({&a, &b});
    m_voice = std::make_unique<SinkPlayer>(a.talkSink(), sine(kTone, 60));
    QTRY_VERIFY2_WITH_TIMEOUT(b.hears(kTone), b.heard().constData(), 15000);

    // The chosen speaker is unplugged mid-call: the system default takes over.
    QVERIFY(unloadModule(b.earModule));
    // The recorder is replaced by one on the sink named in the environment, so the tone is now
    // looked for where playback should have moved.
    b.ear = std::make_unique<MonitorRecorder>(qEnvironmentVariable("ZARIMOK_PULSE_SINK"));
    QVERIFY(b.ear->started());
    QTRY_VERIFY2_WITH_TIMEOUT(b.hears(kTone), b.heard().constData(), 10000);
    // Losing the speaker must change only the output device, not end the call or send it into
    // reconnecting.
    QCOMPARE(b.session->state(), VoiceSession::State::Connected);
}

ZARIMOK_TEST_MAIN_WITHOUT_TEARDOWN(VoiceEndToEnd)
#include "tst_voicee2e.moc"
