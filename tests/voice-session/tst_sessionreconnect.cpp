// How the voice session shows a join under way and a media connection that goes away, and
// how it gets back: against the scripted room, which raises the SDK's connection events,
// with grants from the real local server and the session's timers fired by hand.
#include "VoiceSessionFixture.h"
#include "media/MediaFailures.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Lets the reason be a column of the data table below.
Q_DECLARE_METATYPE(zarimok::DisconnectReason)

namespace {

using State = VoiceSession::State;

// Copies the recorded delays into a QList, so that one comparison with a literal list covers their
// values, order and number.
QList<std::chrono::milliseconds> delaysOf(const FakeRetryTimer &timer)
{
    return QList<std::chrono::milliseconds>(timer.delays.begin(), timer.delays.end());
}

} // namespace

// Three hand-fired timers steer these tests: connectLimitTimer bounds a join, rejoinTimer starts
// the next attempt after a drop, and giveUpTimer bounds all attempts together. Their delays are
// recorded and checked, but no test waits for them. Grants do come from a running service, so
// steps that need one are awaited with the QTRY macros.
class TestSessionReconnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void joiningShowsTheRoomAtOnce();
    void leaveWhileJoiningCancelsTheJoin();
    void slowConnectGivesUpInTurkish();

    void sdkReconnectHoldsTheTilesGreyUntilBack();
    void dropReasonsDecideWhetherToComeBack_data();
    void dropReasonsDecideWhetherToComeBack();
    void freshJoinsFollowTheGatewaySchedule();
    void backInTheRoomKeepsFlagsAndSession();
    void twoMinutesWithoutTheServerEndInLost();
    void lateReplyOfAnOlderAttemptChangesNothing_data();
    void lateReplyOfAnOlderAttemptChangesNothing();

    void qualityFollowsTheLocalParticipant_data();
    void qualityFollowsTheLocalParticipant();

private:
    // Joined with "ali" in the room, speaking; then the SDK loses the connection and gives up.
    FakeRoom *joinAndLoseTheServer();

    // Shared by all tests and declared first, so it outlives the last session.
    VoiceService m_service;
    std::unique_ptr<SessionUnderTest> m_subject;
};

void TestSessionReconnect::initTestCase()
{
    // Set before the service starts, to keep its QStandardPaths lookups away from the user's own
    // locations.
    QStandardPaths::setTestModeEnabled(true);
    QString error;
    QVERIFY2(m_service.start(&error), qPrintable(error));
}

void TestSessionReconnect::init()
{
    clearStoredPrefs();
    m_subject = std::make_unique<SessionUnderTest>(m_service);
}

void TestSessionReconnect::cleanup()
{
    m_subject.reset();
}

// Leaves the session in Reconnecting with the rejoin timer pending. The returned room is the one
// already given up; later attempts get rooms of their own. Returns null if the join fails, which
// callers must check.
FakeRoom *TestSessionReconnect::joinAndLoseTheServer()
{
    m_subject->rooms->prepare = [](FakeRoom &room) {
        room.presentOnConnect = {{u"ali"_s, u"Ali"_s}};
    };
    FakeRoom *room = m_subject->joinVoiceRoom();
    if (!room)
        return nullptr;
    room->changeSpeakers({u"me"_s, u"ali"_s});
    // Comes before the drop, as in a real loss: first the SDK reports that it is reconnecting,
    // then it gives up.
    room->loseConnection();
    // Unknown is one of the reasons after which the session tries to come back, so this starts the
    // rejoin schedule.
    room->dropFromServer(DisconnectReason::Unknown);
    return room;
}

void TestSessionReconnect::joiningShowsTheRoomAtOnce()
{
    VoiceSession &session = *m_subject->session;
    // Set up before the join, so that the change to Joining, emitted inside join(), is counted.
    QSignalSpy states(&session, &VoiceSession::stateChanged);
    const VoiceSessionInfo info{m_service.voiceRoomId, u"Sohbet"_s, u"Kulüp"_s};

    session.join(info);

    // Before any event-loop turn: the bar can draw it in the frame of the double click.
    QCOMPARE(session.state(), State::Joining);
    QCOMPARE(session.statusText(), u"Bağlanıyor..."_s);
    QCOMPARE(session.targetRoom(), std::optional(info));
    // The target is known at once, but there is no session yet: the two must not be mixed up while
    // joining.
    QCOMPARE(session.session(), std::nullopt);
    QCOMPARE(states.count(), 1);
    // The event loop runs here for the first time, which lets the grant and the connect come
    // through.
    QTRY_COMPARE(session.state(), State::Connected);
    QCOMPARE(session.statusText(), u"Voice Connected"_s);
    QCOMPARE(session.targetRoom(), std::optional(info));
}

void TestSessionReconnect::leaveWhileJoiningCancelsTheJoin()
{
    // Keeps the connect unanswered, so that the leave certainly meets a join still under way.
    m_subject->rooms->prepare = [](FakeRoom &room) { room.holdConnect = true; };
    VoiceSession &session = *m_subject->session;
    std::optional<VoiceSession::JoinResult> answer;
    session.join({m_service.voiceRoomId, u"Sohbet"_s, u"Kulüp"_s},
                 [&](const VoiceSession::JoinResult &result) { answer = result; });
    // No room exists until the grant has arrived, so last() is checked for null before it is used.
    QTRY_VERIFY(m_subject->rooms->last() && m_subject->rooms->last()->connectPending());

    session.leave();

    QCOMPARE(session.state(), State::Idle);
    QCOMPARE(session.targetRoom(), std::nullopt);
    QCOMPARE(session.statusText(), QString());
    // The caller is answered even though the join was cancelled. It learns this from superseded,
    // and the session shows no error for it.
    QTRY_VERIFY(answer.has_value());
    QVERIFY(answer->superseded);
    // A limit left running could fire later and report a failure for a join nobody wants any more.
    QVERIFY(!m_subject->connectLimitTimer->isPending());
    QCOMPARE(session.error(), QString());
}

// The join gets as far as the connect and is never answered. The limit then ends it as a failure,
// not as superseded, because nobody asked for it to stop.
void TestSessionReconnect::slowConnectGivesUpInTurkish()
{
    m_subject->rooms->prepare = [](FakeRoom &room) { room.holdConnect = true; };
    VoiceSession &session = *m_subject->session;
    std::optional<VoiceSession::JoinResult> answer;
    session.join({m_service.voiceRoomId, u"Sohbet"_s, u"Kulüp"_s},
                 [&](const VoiceSession::JoinResult &result) { answer = result; });
    QTRY_VERIFY(m_subject->rooms->last() && m_subject->rooms->last()->connectPending());
    // The limit was started exactly once, with 10 seconds.
    QCOMPARE(delaysOf(*m_subject->connectLimitTimer), QList{std::chrono::milliseconds(10s)});

    m_subject->connectLimitTimer->fire();

    // The answer is given while the timer fires, so no waiting is needed. Caller and session get
    // the same text.
    QVERIFY(answer.has_value());
    QCOMPARE(answer->error, std::optional(mediaUnreachableText()));
    QVERIFY(!answer->superseded);
    QCOMPARE(session.error(), mediaUnreachableText());
    QCOMPARE(session.state(), State::Idle);
    // The abandoned room is disconnected, so that a late connect does not leave the user in it.
    QCOMPARE(m_subject->rooms->last()->log.last(), u"disconnect"_s);
}

// Covers the loss that the SDK repairs by itself: the session keeps its room and its tiles and
// only marks the others as stale.
void TestSessionReconnect::sdkReconnectHoldsTheTilesGreyUntilBack()
{
    m_subject->rooms->prepare = [](FakeRoom &room) {
        room.presentOnConnect = {{u"ali"_s, u"Ali"_s}};
    };
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    room->changeSpeakers({u"me"_s, u"ali"_s});
    QSignalSpy sessionSpy(&session, &VoiceSession::sessionChanged);

    // The SDK restarts its session: it says so first, then forgets everyone else.
    room->loseConnection();

    QCOMPARE(session.state(), State::Reconnecting);
    QCOMPARE(session.statusText(), u"Yeniden bağlanılıyor..."_s);
    QCOMPARE(session.quality(), VoiceSession::Quality::NoSignal);
    QVERIFY(session.speaking().isEmpty());
    // Ali's tile is kept although the SDK has forgotten him. The local tile comes first and is not
    // stale, since this user is still here.
    QCOMPARE(session.tiles().size(), 2);
    QVERIFY(!session.tiles()[0].stale);
    QCOMPARE(session.tiles()[1].id, u"ali"_s);
    QVERIFY(session.tiles()[1].stale);
    // Nobody is heard while it lasts, whatever the SDK still reports.
    room->changeSpeakers({u"ali"_s});
    QVERIFY(session.speaking().isEmpty());

    // Ali is back before the connection is reported as regained, so the first tiles shown after
    // the return already hold him as present.
    room->addRemote(u"ali"_s, u"Ali"_s);
    room->regainConnection();

    QCOMPARE(session.state(), State::Connected);
    QCOMPARE(session.quality(), VoiceSession::Quality::Excellent);
    QCOMPARE(describeTiles(session.tiles()), u"me/Ben[local mic] ali/Ali[]"_s);
    QVERIFY(!session.tiles()[1].stale);
    // The session stayed the same throughout, and no second room was made: the rejoin path is not
    // involved here.
    QCOMPARE(sessionSpy.count(), 0);
    QCOMPARE(m_subject->rooms->rooms.size(), size_t(1));
    // The others may have lost this user's status with the connection: it goes out again.
    QTRY_COMPARE(room->log.count(
                     u"publishData {\"t\":\"voice\",\"micOn\":true,\"deafened\":false} reliable"_s),
                 2);
}

// The first three reasons come from the connection or the server, so trying again makes sense. The
// other three are decisions about this user or the room, and an automatic return would go against
// them.
void TestSessionReconnect::dropReasonsDecideWhetherToComeBack_data()
{
    QTest::addColumn<DisconnectReason>("reason");
    QTest::addColumn<State>("state");
    QTest::newRow("connection lost") << DisconnectReason::ConnectionLost << State::Reconnecting;
    QTest::newRow("server shut down") << DisconnectReason::ServerShutdown << State::Reconnecting;
    QTest::newRow("no reason given") << DisconnectReason::Unknown << State::Reconnecting;
    QTest::newRow("joined elsewhere") << DisconnectReason::DuplicateIdentity << State::Dropped;
    QTest::newRow("removed") << DisconnectReason::ParticipantRemoved << State::Dropped;
    QTest::newRow("room closed") << DisconnectReason::RoomClosed << State::Dropped;
}

void TestSessionReconnect::dropReasonsDecideWhetherToComeBack()
{
    QFETCH(DisconnectReason, reason);
    QFETCH(State, state);
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;

    room->loseConnection();
    room->dropFromServer(reason);

    QCOMPARE(session.state(), state);
    // The timer, the session and the target go together: all present while coming back, all gone
    // after Dropped. Lost differs, as it keeps the target for another try.
    const bool comingBack = state == State::Reconnecting;
    QCOMPARE(m_subject->rejoinTimer->isPending(), comingBack);
    QCOMPARE(session.session().has_value(), comingBack);
    QCOMPARE(session.targetRoom().has_value(), comingBack);
}

void TestSessionReconnect::freshJoinsFollowTheGatewaySchedule()
{
    FakeRoom *first = joinAndLoseTheServer();
    QVERIFY(first);
    FakeRetryTimer &rejoin = *m_subject->rejoinTimer;
    // The SDK has given up on this room: it is let go.
    QCOMPARE(first->log.last(), u"disconnect"_s);
    // Set after the first room was made, so the first join succeeded and all later rooms refuse to
    // connect.
    m_subject->rooms->prepare = [](FakeRoom &room) {
        room.queueOutcome(u"connect"_s, MediaOutcome::failure(u"Ses sunucusuna ulaşılamadı"_s));
    };

    // Each round fires the pending timer, waits for the new room and then for the timer to be set
    // again. The room count is attempt + 1 because the lost room is counted too.
    for (int attempt = 1; attempt <= 6; ++attempt) {
        QVERIFY(rejoin.isPending());
        rejoin.fire();
        // A new room with a new grant from the service each time.
        QTRY_COMPARE(m_subject->rooms->rooms.size(), size_t(attempt + 1));
        QTRY_VERIFY(rejoin.isPending());
        QCOMPARE(m_subject->session->state(), State::Reconnecting);
    }
    // Seven delays for six attempts: the first is set by the drop itself, the others by the
    // failures. They double from 800 ms to 6400 ms; the next would be 12800 ms, but is held at
    // 8000 ms.
    const QList<std::chrono::milliseconds> expected{800ms,  1600ms, 3200ms, 6400ms,
                                                    8000ms, 8000ms, 8000ms};
    QCOMPARE(delaysOf(rejoin), expected);
    // Started once and not renewed by the failed attempts, so the two minutes run from the loss of
    // the connection.
    QCOMPARE(delaysOf(*m_subject->giveUpTimer), QList{std::chrono::milliseconds(2min)});
    QCOMPARE(m_subject->session->error(), QString());
}

// The mic is switched off and the user deafened before the loss. The new room starts without that
// knowledge, so the session has to carry the flags over and send them again.
void TestSessionReconnect::backInTheRoomKeepsFlagsAndSession()
{
    m_subject->rooms->prepare = [](FakeRoom &room) {
        room.presentOnConnect = {{u"ali"_s, u"Ali"_s}};
    };
    FakeRoom *first = m_subject->joinVoiceRoom();
    QVERIFY(first);
    VoiceSession &session = *m_subject->session;
    session.toggleMic();
    QTRY_VERIFY(!session.micOn());
    session.toggleDeafen();
    QTRY_VERIFY(session.deafened());
    // Set up after the flags have settled and before the loss, so it covers the whole absence. To
    // an observer of sessionChanged the return must go unnoticed.
    QSignalSpy sessionSpy(&session, &VoiceSession::sessionChanged);
    first->loseConnection();
    first->dropFromServer(DisconnectReason::ConnectionLost);

    m_subject->rejoinTimer->fire();
    QTRY_COMPARE(session.state(), State::Connected);

    FakeRoom *second = m_subject->rooms->last();
    QVERIFY(second != first);
    QCOMPARE(session.statusText(), u"Voice Connected"_s);
    QCOMPARE(describeTiles(session.tiles()), u"me/Ben[local deaf] ali/Ali[]"_s);
    // The microphone stays off; the others learn the flags again.
    QVERIFY(!second->log.join(u'\n').contains(u"setMicrophoneEnabled true"_s));
    QVERIFY(second->log.contains(
        u"publishData {\"t\":\"voice\",\"micOn\":false,\"deafened\":true} reliable"_s));
    QVERIFY(!session.micOn());
    QVERIFY(session.deafened());
    QCOMPARE(sessionSpy.count(), 0);
    // Both timers have to be stopped on return; otherwise the give-up timer could end a session
    // that works again.
    QVERIFY(!m_subject->giveUpTimer->isPending());
    QVERIFY(!m_subject->rejoinTimer->isPending());
}

void TestSessionReconnect::twoMinutesWithoutTheServerEndInLost()
{
    QVERIFY(joinAndLoseTheServer());
    VoiceSession &session = *m_subject->session;
    // A copy, because the state is about to change and the target must be compared with its
    // earlier value.
    const std::optional<VoiceSessionInfo> room = session.targetRoom();
    // An attempt is under way when the time is up: its late answer must not bring it back.
    m_subject->rooms->prepare = [](FakeRoom &r) { r.holdConnect = true; };
    m_subject->rejoinTimer->fire();
    QTRY_VERIFY(m_subject->rooms->rooms.size() == 2 && m_subject->rooms->last()->connectPending());
    FakeRoom *inFlight = m_subject->rooms->last();

    m_subject->giveUpTimer->fire();

    QCOMPARE(session.state(), State::Lost);
    QCOMPARE(session.statusText(), u"Ses bağlantısı koptu"_s);
    QCOMPARE(session.session(), std::nullopt);
    // Unlike after a drop for good, the target stays, which lets the user ask for the same room
    // again.
    QCOMPARE(session.targetRoom(), room);
    QVERIFY(session.tiles().isEmpty());
    QVERIFY(!m_subject->rejoinTimer->isPending());
    QCOMPARE(inFlight->log.last(), u"disconnect"_s);
    // The answer held back so far arrives only now, after the room was given up. The join that
    // follows must work regardless.
    inFlight->releaseConnect();
    // The user asks again: a plain join of the same room.
    m_subject->rooms->prepare = {};
    QCOMPARE(m_subject->join(room->roomId).error, std::nullopt);
    QCOMPARE(session.state(), State::Connected);
}

void TestSessionReconnect::lateReplyOfAnOlderAttemptChangesNothing_data()
{
    QTest::addColumn<bool>("whileConnecting"); // else while the grant is on its way
    QTest::addColumn<bool>("joinAfterwards");  // else leave
    QTest::newRow("leave before the grant") << false << false;
    QTest::newRow("leave while connecting") << true << false;
    QTest::newRow("join before the grant") << false << true;
    QTest::newRow("join while connecting") << true << true;
}

// Two moments of an attempt are crossed with two ways of replacing it. In each case the old
// attempt must neither make another room nor disturb the new join.
void TestSessionReconnect::lateReplyOfAnOlderAttemptChangesNothing()
{
    QFETCH(bool, whileConnecting);
    QFETCH(bool, joinAfterwards);
    QVERIFY(joinAndLoseTheServer());
    VoiceSession &session = *m_subject->session;
    m_subject->rooms->prepare = [](FakeRoom &room) { room.holdConnect = true; };
    m_subject->rejoinTimer->fire();
    if (whileConnecting)
        QTRY_VERIFY(m_subject->rooms->rooms.size() == 2 &&
                    m_subject->rooms->last()->connectPending());
    // This is 1 while the grant is on its way, as only the lost room exists, and 2 once the
    // attempt has its own room. The final count must therefore be 2 or 3.
    const size_t roomsBefore = m_subject->rooms->rooms.size();

    // Without the leave, the join below has to displace the running attempt and stop its timers by
    // itself.
    if (!joinAfterwards) {
        session.leave();
        QCOMPARE(session.state(), State::Idle);
        QVERIFY(!m_subject->rejoinTimer->isPending());
        QVERIFY(!m_subject->giveUpTimer->isPending());
        // A later join's answer comes after any late reply of the old attempt.
    }
    m_subject->rooms->prepare = {};
    QCOMPARE(m_subject->join(m_service.voiceRoomId).error, std::nullopt);

    // Exactly one room more: the old attempt made none after it was let go, and its
    // connect, failed by the disconnect, did not touch the new one.
    QCOMPARE(m_subject->rooms->rooms.size(), roomsBefore + 1);
    if (whileConnecting)
        QCOMPARE(m_subject->rooms->rooms[roomsBefore - 1]->log.last(), u"disconnect"_s);
    QCOMPARE(session.state(), State::Connected);
    QVERIFY(m_subject->rooms->last()->isConnected());
    QVERIFY(!m_subject->rejoinTimer->isPending());
    QVERIFY(!m_subject->giveUpTimer->isPending());
}

// Rows name who reports a quality and what the session then shows. Lost maps to NoSignal, the same
// value that is shown while reconnecting.
void TestSessionReconnect::qualityFollowsTheLocalParticipant_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<ConnectionQuality>("reported");
    QTest::addColumn<VoiceSession::Quality>("shown");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("good") << u"me"_s << ConnectionQuality::Good << VoiceSession::Quality::Good
                          << u"Bağlantı kalitesi: iyi"_s;
    QTest::newRow("poor") << u"me"_s << ConnectionQuality::Poor << VoiceSession::Quality::Poor
                          << u"Bağlantı kalitesi: zayıf"_s;
    QTest::newRow("lost") << u"me"_s << ConnectionQuality::Lost << VoiceSession::Quality::NoSignal
                          << u"Bağlantı yok"_s;
    // Ali's poor connection must not change the display, which stays at the value it had after the
    // join.
    QTest::newRow("someone else's")
        << u"ali"_s << ConnectionQuality::Poor << VoiceSession::Quality::Excellent
        << u"Bağlantı kalitesi: mükemmel"_s;
}

void TestSessionReconnect::qualityFollowsTheLocalParticipant()
{
    QFETCH(QString, identity);
    QFETCH(ConnectionQuality, reported);
    QFETCH(VoiceSession::Quality, shown);
    QFETCH(QString, tooltip);
    m_subject->rooms->prepare = [](FakeRoom &room) {
        room.presentOnConnect = {{u"ali"_s, u"Ali"_s}};
    };
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    // The starting value matters: it proves that the first three rows really change something and
    // that the last one leaves it alone.
    QCOMPARE(session.quality(), VoiceSession::Quality::Excellent);

    room->changeQuality(identity, reported);

    QCOMPARE(session.quality(), shown);
    QCOMPARE(session.qualityText(), tooltip);
}

QTEST_MAIN(TestSessionReconnect)
#include "tst_sessionreconnect.moc"
