// The media connection going away mid-call and joins that cannot reach the media server,
// through the test media server and zarimok-server with real sound devices: what the user
// is shown, and that the call comes back by itself.
#include "MediaTestRoom.h"
#include "TestMainWithoutTeardown.h"
#include "VoiceTestClient.h"
#include "media/MediaFailures.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;

class VoiceReconnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void killedMediaServerIsShownAndTheCallComesBack();
    void droppedConnectionComesBackWithoutAction();
    void joinThatCannotReachTheMediaServerFailsInTurkishSoon_data();
    void joinThatCannotReachTheMediaServerFailsInTurkishSoon();

private:
    void joinBoth(Client &a, Client &b);
    // Both back in the room together, hearing each other's tile live and a's voice.
    void expectBackTogether(Client &a, Client &b);

    QUrl m_origin;
    MediaTestRoom m_room;
    TestAccount m_owner;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::unique_ptr<SinkPlayer> m_voice;
};

void VoiceReconnect::initTestCase()
{
    if (const QString reason = mediaSkipReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    // Each run has a home of its own for the stored voice preferences (see with-own-home.sh).
    QStandardPaths::setTestModeEnabled(true);
    VoiceTestRoom shared;
    openVoiceTestRoom(shared);
    if (QTest::currentTestFailed())
        return;
    m_origin = shared.origin;
    m_owner = shared.owner;
    m_room = shared.room;
}

void VoiceReconnect::cleanup()
{
    for (const char *fault : {"kill", "refuse", "no-answer"})
        setMediaFault(QLatin1StringView(fault), false);
    m_voice.reset();
    for (auto &client : m_clients) {
        if (client->session->state() != VoiceSession::State::Idle)
            client->session->leave();
    }
    for (auto &client : m_clients)
        QTRY_COMPARE(client->session->state(), VoiceSession::State::Idle);
    m_clients.clear();
}

void VoiceReconnect::joinBoth(Client &a, Client &b)
{
    joinVoiceRoom(a, m_room);
    if (QTest::currentTestFailed())
        return;
    joinVoiceRoom(b, m_room);
    if (QTest::currentTestFailed())
        return;
    for (Client *client : {&a, &b})
        QTRY_COMPARE_WITH_TIMEOUT(client->session->tiles().size(), qsizetype(2), 15000);
    m_voice = std::make_unique<SinkPlayer>(a.talkSink(), sine(kTone, 300));
    QTRY_VERIFY2_WITH_TIMEOUT(b.hears(kTone), b.heard().constData(), 15000);
}

void VoiceReconnect::expectBackTogether(Client &a, Client &b)
{
    for (Client *client : {&a, &b}) {
        QTRY_COMPARE_WITH_TIMEOUT(client->session->state(), VoiceSession::State::Connected, 60000);
        QCOMPARE(client->session->statusText(), QStringLiteral("Voice Connected"));
    }
    for (Client *client : {&a, &b}) {
        QTRY_COMPARE_WITH_TIMEOUT(client->liveTileCount(), qsizetype(2), 15000);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(b.hears(kTone), b.heard().constData(), 15000);
}

void VoiceReconnect::killedMediaServerIsShownAndTheCallComesBack()
{
    m_clients.push_back(makeVoiceClient(m_origin, m_room, QStringLiteral("tuna")));
    m_clients.push_back(makeVoiceClient(m_origin, m_room, QStringLiteral("umut")));
    Client &a = *m_clients[0];
    Client &b = *m_clients[1];
    joinBoth(a, b);
    QSignalSpy sessionOfA(a.session.get(), &VoiceSession::sessionChanged);
    QSignalSpy sessionOfB(b.session.get(), &VoiceSession::sessionChanged);

    QVERIFY(setMediaFault(QStringLiteral("kill"), true));
    QElapsedTimer sinceKill;
    sinceKill.start();
    for (Client *client : {&a, &b})
        QTRY_COMPARE_WITH_TIMEOUT(client->session->state(), VoiceSession::State::Reconnecting,
                                  2000);
    QVERIFY2(sinceKill.elapsed() <= 2000, qPrintable(QString::number(sinceKill.elapsed())));
    for (Client *client : {&a, &b}) {
        QCOMPARE(client->session->statusText(), QStringLiteral("Yeniden bağlanılıyor..."));
        QCOMPARE(client->session->quality(), VoiceSession::Quality::NoSignal);
        QVERIFY(client->session->speaking().isEmpty());
    }
    // The other one is still shown, greyed.
    const ParticipantTile *aSeenByB = b.tile(a.account.userId);
    QVERIFY(aSeenByB);
    QVERIFY(aSeenByB->stale);
    QVERIFY(!b.tile(b.account.userId)->stale);

    // The SDK's own attempts fail against the dead server before it comes back: the way back
    // is a fresh join with a new grant.
    QTRY_VERIFY_WITH_TIMEOUT(a.rooms->created > 1 && b.rooms->created > 1, 60000);
    QVERIFY(setMediaFault(QStringLiteral("kill"), false));
    expectBackTogether(a, b);
    // Nobody left the room on the way: `session` never went, so no roster dropped anyone.
    QCOMPARE(sessionOfA.count(), 0);
    QCOMPARE(sessionOfB.count(), 0);
}

void VoiceReconnect::droppedConnectionComesBackWithoutAction()
{
    m_clients.push_back(makeVoiceClient(m_origin, m_room, QStringLiteral("vedat")));
    m_clients.push_back(makeVoiceClient(m_origin, m_room, QStringLiteral("yasin")));
    Client &a = *m_clients[0];
    Client &b = *m_clients[1];
    joinBoth(a, b);
    QSignalSpy statesOfB(b.session.get(), &VoiceSession::stateChanged);

    // Cut once, the server still up: whichever road the session takes, it is back.
    QVERIFY(setMediaFault(QStringLiteral("drop"), true));
    QTRY_VERIFY_WITH_TIMEOUT(statesOfB.count() > 0, 2000);
    expectBackTogether(a, b);
}

void VoiceReconnect::joinThatCannotReachTheMediaServerFailsInTurkishSoon_data()
{
    QTest::addColumn<QString>("fault");
    // Nothing answers the signalling connection.
    QTest::newRow("nothing listens") << QStringLiteral("refuse");
    // Signalling works, the media connection never comes up (the SDK's peer connection wait).
    QTest::newRow("media never connects") << QStringLiteral("no-answer");
}

void VoiceReconnect::joinThatCannotReachTheMediaServerFailsInTurkishSoon()
{
    QFETCH(QString, fault);
    m_clients.push_back(makeVoiceClient(m_origin, m_room, QStringLiteral("zeki")));
    Client &a = *m_clients[0];
    QVERIFY(setMediaFault(fault, true));

    QElapsedTimer sinceJoin;
    sinceJoin.start();
    std::optional<VoiceSession::JoinResult> result;
    a.session->join(
        VoiceSessionInfo{m_room.roomId, QStringLiteral("Sohbet"), QStringLiteral("Ses")},
        [&](const VoiceSession::JoinResult &r) { result = r; });
    QCOMPARE(a.session->state(), VoiceSession::State::Joining);
    QCOMPARE(a.session->statusText(), QStringLiteral("Bağlanıyor..."));
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    const qint64 took = sinceJoin.elapsed();
    QCOMPARE(result->error.value_or(QString()), mediaUnreachableText());
    QCOMPARE(a.session->error(), mediaUnreachableText());
    QCOMPARE(a.session->state(), VoiceSession::State::Idle);
    QVERIFY2(took < 11000, qPrintable(QStringLiteral("gave up after %1 ms").arg(took)));
}

ZARIMOK_TEST_MAIN_WITHOUT_TEARDOWN(VoiceReconnect)
#include "tst_voicereconnect.moc"
