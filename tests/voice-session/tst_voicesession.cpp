/*
 * Drives a VoiceSession against scripted fake rooms and checks both sides of it: the calls the
 * session makes, read from the room's log, and the state it shows, read from its tiles, flags,
 * levels and error line. Each test and data row gets a new session over cleared prefs, while one
 * started service is shared by them all. Prefs are read at different times: stored levels when the
 * session is made, devices and noise suppression when a join or toggle needs them, so the moment a
 * test saves them matters. Results that arrive through the event loop are awaited with the QTRY
 * macros; a plain compare straight after a call states that the effect is immediate. The last test
 * leaves the session out and feeds the tile model directly.
 */
#include "QueuedWork.h"
#include "VoiceSessionFixture.h"
#include "prefs/DeferredVolumeSave.h"
#include "prefs/VoicePrefs.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::Literals::StringLiterals;

using RoomScript = std::function<void(FakeRoom &)>;
// Lets a table row hold a whole script as its value: QTest stores columns through the meta-type
// system, which has to know the function type.
Q_DECLARE_METATYPE(RoomScript)

namespace {

const QString kDefaultMediaUrl = u"ws://127.0.0.1:7880"_s;

// The room's log without the connect line, whose token the server makes up.
QStringList callsAfterConnect(const FakeRoom &room)
{
    // Drops exactly the first entry, so it fits only a log that begins with the connect line; the
    // caller checks that before it compares the rest.
    return room.log.mid(1);
}

// Publishing comes first because subscribe() finds the publication by the sid given to it there.
// The returned pointer belongs to the room and lets a test read what the session asked of the
// track.
FakeRemotePublication *subscribed(FakeRoom &room, const QString &identity, const QString &sid,
                                  TrackKind kind, TrackSource source)
{
    FakeRemotePublication *publication = room.publishRemote(identity, sid, kind, source);
    room.subscribe(identity, sid);
    return publication;
}

// The participant must have joined and the sid must name an audio publication, since every step
// here is dereferenced without a check.
double volumeOf(FakeRoom &room, const QString &identity, const QString &sid)
{
    return room.remote(identity)->publication(sid)->audio->volume;
}

// The argument is pasted in as raw JSON, not as a boolean, so that a row can also send a wrong
// type: true gives "deafened":true, while a quoted "false" gives a string.
QByteArray deafenMessage(const char *deafenedJson)
{
    return QByteArray(R"({"t":"voice","micOn":true,"deafened":)") + deafenedJson + '}';
}

} // namespace

// Tests share the service and its rooms but not the session, so a test may break, replace or
// destroy its subject without touching the next one.
class TestVoiceSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void joinRunsItsStepsInOrder_data();
    void joinRunsItsStepsInOrder();
    void failedJoinLeavesSessionIdleWithErrorLine_data();
    void failedJoinLeavesSessionIdleWithErrorLine();
    void refusedMicrophoneStillJoins_data();
    void refusedMicrophoneStillJoins();
    void olderJoinNeverTearsDownNewerRoom_data();
    void olderJoinNeverTearsDownNewerRoom();
    void leaveWhileConnectingEndsJoinQuietly();

    void roomEventsShapeTiles_data();
    void roomEventsShapeTiles();
    void playbackSinkFollowsSubscription();
    void remoteSharesAskedInFullQuality();
    void speakingFollowsActiveSpeakers();

    void levelsFollowDeafenAndStoredVolumes_data();
    void levelsFollowDeafenAndStoredVolumes();
    void sliderDragIsStoredWhenItEnds_data();
    void sliderDragIsStoredWhenItEnds();
    void deafenAnnouncesAndKeepsMicrophone();
    void micToggle_data();
    void micToggle();
    void lateMicToggleAfterLeaveIsDropped();
    void destroyedSessionRunsNoLateCompletion();
    void switchDeviceSavesAndSwitches_data();
    void switchDeviceSavesAndSwitches();
    void shareButtonStopsRunningShareOnly();

    void leaveResetsFlagsAndKeepsError();
    void serverDropClearsStageButKeepsRoomAndFlags();

    void tileModelAppliesFewestChanges_data();
    void tileModelAppliesFewestChanges();

private:
    VoiceService m_service;
    // Held by pointer so that a test can rebuild it after saving prefs or destroy it midway.
    // Declared after the service, it is destroyed before the service it was built on.
    std::unique_ptr<SessionUnderTest> m_subject;
};

void TestVoiceSession::initTestCase()
{
    // Has to come before the service starts and before prefs are touched, so that standard paths
    // already lead to Qt's test locations.
    QStandardPaths::setTestModeEnabled(true);
    QString error;
    QVERIFY2(m_service.start(&error), qPrintable(error));
}

void TestVoiceSession::init()
{
    // The prefs are cleared before the subject is made, because a session takes over the stored
    // levels in its constructor and would otherwise start with those of the previous row.
    clearStoredPrefs();
    m_subject = std::make_unique<SessionUnderTest>(m_service);
}

void TestVoiceSession::cleanup()
{
    // QTest calls this after a failed row as well, so a session left in the middle of a join does
    // not live on into the next test.
    m_subject.reset();
}

// --- join ------------------------------------------------------------------------------

void TestVoiceSession::joinRunsItsStepsInOrder_data()
{
    QTest::addColumn<QString>("micId");
    QTest::addColumn<QString>("speakerId");
    QTest::addColumn<bool>("noiseSuppression");
    QTest::addColumn<QStringList>("calls");

    // Both lines are compared as text, so the order of the keys counts: the message has micOn
    // before deafened, the metadata has them the other way round.
    const QString announce =
        uR"(publishData {"t":"voice","micOn":true,"deafened":false} reliable)"_s;
    const QString metadata = uR"(setMetadata {"deafened":false,"micOn":true})"_s;
    // An empty id stands for the system default. It causes no switchActiveDevice call, and the log
    // shows it as device=default.
    QTest::newRow("system default devices")
        << QString() << QString() << true
        << QStringList{
               u"startAudio"_s,
               u"setMicrophoneEnabled true device=default channels=1 echo=true noise=true gain=true"_s,
               announce, metadata};
    // Both devices are switched before the microphone opens, and the chosen microphone's id is
    // passed once more with the capture options.
    QTest::newRow("chosen devices without noise suppression")
        << u"mic-7"_s << u"spk-2"_s << false
        << QStringList{
               u"startAudio"_s,
               u"switchActiveDevice audioinput mic-7"_s,
               u"switchActiveDevice audiooutput spk-2"_s,
               u"setMicrophoneEnabled true device=mic-7 channels=1 echo=true noise=false gain=true"_s,
               announce,
               metadata};
}

void TestVoiceSession::joinRunsItsStepsInOrder()
{
    QFETCH(QString, micId);
    QFETCH(QString, speakerId);
    QFETCH(bool, noiseSuppression);
    QFETCH(QStringList, calls);
    // Saved after init() has already made the session: devices and noise suppression are looked up
    // at the join, unlike the stored levels.
    saveVoicePrefs({.micId = micId, .speakerId = speakerId, .noiseSuppression = noiseSuppression});
    VoiceSession &session = *m_subject->session;
    QSignalSpy sessionChanges(&session, &VoiceSession::sessionChanged);

    const VoiceSession::JoinResult result = m_subject->join(m_service.voiceRoomId);

    QCOMPARE(result.error, std::nullopt);
    QCOMPARE(m_subject->rooms->rooms.size(), 1u);
    FakeRoom &room = *m_subject->rooms->last();
    // The connect line is matched only up to the space after the address, since the token that
    // follows differs from run to run.
    QVERIFY2(room.log.value(0).startsWith(u"connect "_s + kDefaultMediaUrl + u' '),
             qPrintable(room.log.value(0)));
    QCOMPARE(callsAfterConnect(room), calls);
    QVERIFY(room.options.adaptiveStream && room.options.dynacast && room.options.webAudioMix);
    QCOMPARE(room.options.publishDefaults, (AudioPublishOptions{96000, true, true}));
    // The stored capture settings reach the room twice: here as the defaults it is created with,
    // and in the log as the options of setMicrophoneEnabled.
    QCOMPARE(room.options.audioCaptureDefaults.deviceId, micId);
    QCOMPARE(room.options.audioCaptureDefaults.processing.noiseSuppression, noiseSuppression);
    QCOMPARE(session.session()->roomId, m_service.voiceRoomId);
    // One signal for the whole join, although it passes through several steps before it is
    // connected.
    QCOMPARE(sessionChanges.size(), 1);
    QCOMPARE(session.state(), VoiceSession::State::Connected);
    QCOMPARE(describeTiles(session.tiles()), u"me/Ben[local mic]"_s);
    QVERIFY(session.micOn());
    QCOMPARE(session.error(), QString());
}

void TestVoiceSession::failedJoinLeavesSessionIdleWithErrorLine_data()
{
    QTest::addColumn<bool>("textRoom");
    QTest::addColumn<std::optional<QString>>("createError");
    QTest::addColumn<std::optional<MediaOutcome>>("connectOutcome");
    QTest::addColumn<QString>("error");

    // An empty optional means that step is not made to fail. Here nothing is scripted, and the
    // refusal comes from asking for voice in a text room.
    QTest::newRow("grant refused by the service")
        << true << std::optional<QString>() << std::optional<MediaOutcome>()
        << u"Bu bir ses odası değil"_s;
    QTest::newRow("media SDK missing")
        << false << std::optional(u"Ses bağlantısı bu derlemede kullanılamıyor"_s)
        << std::optional<MediaOutcome>() << u"Ses bağlantısı bu derlemede kullanılamıyor"_s;
    QTest::newRow("connect refused with the SDK's message")
        << false << std::optional<QString>()
        << std::optional(MediaOutcome::failure(u"handshake error: 401 Unauthorized"_s))
        << u"handshake error: 401 Unauthorized"_s;
    // A failure without text must not leave the user with an empty error line, so the session puts
    // its own message in its place.
    QTest::newRow("connect refused without a message")
        << false << std::optional<QString>() << std::optional(MediaOutcome::failure({}))
        << u"Sese bağlanılamadı"_s;
}

void TestVoiceSession::failedJoinLeavesSessionIdleWithErrorLine()
{
    QFETCH(bool, textRoom);
    QFETCH(std::optional<QString>, createError);
    QFETCH(std::optional<MediaOutcome>, connectOutcome);
    QFETCH(QString, error);
    m_subject->rooms->createError = createError;
    // Runs for a room as the factory makes it, which is early enough for the queued outcome to
    // meet the connect call. Rows that fail before that point never use it.
    m_subject->rooms->prepare = [&](FakeRoom &room) {
        if (connectOutcome)
            room.queueOutcome(u"connect"_s, *connectOutcome);
    };
    VoiceSession &session = *m_subject->session;

    const VoiceSession::JoinResult result =
        m_subject->join(textRoom ? m_service.textRoomId : m_service.voiceRoomId);

    QCOMPARE(result.error, std::optional(error));
    // A failed join and an overtaken one are told apart by this flag: a failure carries an error
    // to show, while superseded means a newer join or a leave took over.
    QVERIFY(!result.superseded);
    QCOMPARE(session.error(), error);
    QCOMPARE(session.session(), std::nullopt);
    QCOMPARE(session.state(), VoiceSession::State::Idle);
    QVERIFY(session.tiles().isEmpty());
    // A row that fails before a room exists leaves none to look at. Where one was made, the failed
    // connect must still end with a disconnect.
    if (FakeRoom *room = m_subject->rooms->last())
        QCOMPARE(room->log.last(), u"disconnect"_s);
}

void TestVoiceSession::refusedMicrophoneStillJoins_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("micOn");
    QTest::addColumn<QString>("error");

    // The first try uses the stored device, the second passes no options. One refusal therefore
    // ends with an open microphone and no error line; two refusals use up both tries.
    QTest::newRow("chosen microphone refused, default works") << 1 << true << QString();
    QTest::newRow("refused twice")
        << 2 << false << u"Mikrofon açılamadı. İzin ve aygıt ayarını kontrol et."_s;
}

void TestVoiceSession::refusedMicrophoneStillJoins()
{
    QFETCH(int, refusals);
    QFETCH(bool, micOn);
    QFETCH(QString, error);
    saveVoicePrefs({.micId = u"gone-mic"_s});
    m_subject->rooms->prepare = [&](FakeRoom &room) {
        // Each queued failure answers one call in turn, and a call that finds the queue empty
        // succeeds: with one refusal the second try goes through.
        for (int i = 0; i < refusals; ++i)
            room.queueOutcome(u"setMicrophoneEnabled"_s,
                              MediaOutcome::failure(u"NotAllowedError"_s));
    };
    VoiceSession &session = *m_subject->session;

    const VoiceSession::JoinResult result = m_subject->join(m_service.voiceRoomId);

    // A refused microphone is not a failed join. The join result stays clean, and the message
    // appears only in the session's own error line.
    QCOMPARE(result.error, std::nullopt);
    QVERIFY(session.session());
    QCOMPARE(session.micOn(), micOn);
    QCOMPARE(session.error(), error);
    const QStringList &log = m_subject->rooms->last()->log;
    QVERIFY(log.contains(u"setMicrophoneEnabled true no options"_s));
    // The announcement has to carry the outcome of the tries, not the wish to talk: after two
    // refusals peers are told micOn false.
    QVERIFY(log.contains(
        u"publishData {\"t\":\"voice\",\"micOn\":%1,\"deafened\":false} reliable"_s.arg(
            micOn ? u"true"_s : u"false"_s)));
    QCOMPARE(describeTiles(session.tiles()), micOn ? u"me/Ben[local mic]"_s : u"me/Ben[local]"_s);
}

void TestVoiceSession::olderJoinNeverTearsDownNewerRoom_data()
{
    QTest::addColumn<bool>("firstHasRoom");

    // In this row the first join has made no room yet when it is overtaken, so one room exists at
    // the end; in the other row there are two.
    QTest::newRow("second join while the first asks for its grant") << false;
    QTest::newRow("second join while the first connects") << true;
}

void TestVoiceSession::olderJoinNeverTearsDownNewerRoom()
{
    QFETCH(bool, firstHasRoom);
    FakeRoomFactory &rooms = *m_subject->rooms;
    // The factory lists a room only after preparing it, so the list is empty just for the first
    // one. That room hangs in its connect while the second one connects normally.
    rooms.prepare = [&](FakeRoom &room) { room.holdConnect = firstHasRoom && rooms.rooms.empty(); };
    VoiceSession &session = *m_subject->session;
    std::optional<VoiceSession::JoinResult> first;
    // Started through the callback form because the fixture's join() waits for the result, and
    // this one has to stay open. Its label differs from the second join's, which later shows whose
    // data the session kept.
    session.join(VoiceSessionInfo{m_service.voiceRoomId, u"ilk"_s, u"Kulüp"_s},
                 [&](const VoiceSession::JoinResult &result) { first = result; });
    if (firstHasRoom)
        QTRY_VERIFY(rooms.last() && rooms.last()->connectPending());

    const VoiceSession::JoinResult second = m_subject->join(m_service.voiceRoomId);

    // An overtaken join still answers its caller, with superseded set; without that answer a
    // caller would wait for ever.
    QTRY_VERIFY(first.has_value());
    QVERIFY(first->superseded);
    QCOMPARE(second.error, std::nullopt);
    QCOMPARE(rooms.rooms.size(), firstHasRoom ? 2u : 1u);
    FakeRoom &newer = *rooms.last();
    QVERIFY(newer.isConnected());
    QVERIFY(!newer.log.contains(u"disconnect"_s));
    // The factory keeps the older room after the session has let go of it, so its log can show
    // that the disconnect went there and not to the newer room.
    if (firstHasRoom)
        QCOMPARE(rooms.rooms.front()->log.last(), u"disconnect"_s);
    // The label of the second join: the late end of the first one has not overwritten the
    // session's data.
    QCOMPARE(session.session()->roomLabel, u"Sohbet"_s);
    QCOMPARE(session.error(), QString());
    QCOMPARE(session.state(), VoiceSession::State::Connected);
}

void TestVoiceSession::leaveWhileConnectingEndsJoinQuietly()
{
    FakeRoomFactory &rooms = *m_subject->rooms;
    // The connect never answers by itself, so the join can end only through the leave below.
    rooms.prepare = [](FakeRoom &room) { room.holdConnect = true; };
    VoiceSession &session = *m_subject->session;
    std::optional<VoiceSession::JoinResult> answer;
    session.join(VoiceSessionInfo{m_service.voiceRoomId, u"Sohbet"_s, u"Kulüp"_s},
                 [&](const VoiceSession::JoinResult &result) { answer = result; });
    // Leaving earlier would test something else: a join still waiting for its grant, with no room
    // to disconnect.
    QTRY_VERIFY(rooms.last() && rooms.last()->connectPending());

    session.leave();

    QTRY_VERIFY(answer.has_value());
    // The user asked for this end, so it counts as superseded and puts no message in the error
    // line.
    QVERIFY(answer->superseded);
    QCOMPARE(rooms.last()->log.last(), u"disconnect"_s);
    QCOMPARE(session.session(), std::nullopt);
    QCOMPARE(session.error(), QString());
    QCOMPARE(session.state(), VoiceSession::State::Idle);
}

// --- room events -------------------------------------------------------------------------

void TestVoiceSession::roomEventsShapeTiles_data()
{
    QTest::addColumn<RoomScript>("script");
    QTest::addColumn<QString>("tiles");

    // Puts the second participant into the room before the row's own script runs. The script is
    // captured by value because the rows run after this function has returned.
    const auto withAli = [](RoomScript then) {
        return RoomScript([then](FakeRoom &room) {
            room.addRemote(u"u2"_s, u"Ali"_s);
            then(room);
        });
    };
    // Captured by value in the rows below for the same reason: a reference would dangle by the
    // time a script runs.
    const auto micOf = [](FakeRoom &room) {
        subscribed(room, u"u2"_s, u"TR_mic"_s, TrackKind::Audio, TrackSource::Microphone);
    };
    // Keeps only the pointer, which is enough because the rows pass string literals, and those
    // live as long as the program.
    const auto deafenedBy = [](const char *json) {
        return [json](FakeRoom &room) { room.receiveData(deafenMessage(json), u"u2"_s); };
    };

    // Tiles are compared as text in the form identity/name[flags]; empty brackets mean a peer with
    // no live track and no deafened mark.
    QTest::newRow("remote joins after the local tile")
        << withAli([](FakeRoom &) {}) << u"me/Ben[local mic] u2/Ali[]"_s;
    QTest::newRow("remote without a name shows the identity")
        << RoomScript([](FakeRoom &room) { room.addRemote(u"u3"_s, QString()); })
        << u"me/Ben[local mic] u3/u3[]"_s;
    // The identities are added as u2 and then u1, so a session that sorted its tiles would fail
    // here.
    QTest::newRow("remotes keep the SDK's order")
        << withAli([](FakeRoom &room) { room.addRemote(u"u1"_s, u"Can"_s); })
        << u"me/Ben[local mic] u2/Ali[] u1/Can[]"_s;
    QTest::newRow("microphone subscribed") << withAli(micOf) << u"me/Ben[local mic] u2/Ali[mic]"_s;
    // A muted track stays subscribed, yet the tile shows it just like a missing one.
    QTest::newRow("microphone muted") << withAli([micOf](FakeRoom &room) {
        micOf(room);
        room.setRemoteMuted(u"u2"_s, u"TR_mic"_s, true);
    }) << u"me/Ben[local mic] u2/Ali[]"_s;
    QTest::newRow("camera subscribed") << withAli([](FakeRoom &room) {
        subscribed(room, u"u2"_s, u"TR_cam"_s, TrackKind::Video, TrackSource::Camera);
    }) << u"me/Ben[local mic] u2/Ali[video]"_s;
    QTest::newRow("muted camera is not drawn") << withAli([](FakeRoom &room) {
        subscribed(room, u"u2"_s, u"TR_cam"_s, TrackKind::Video, TrackSource::Camera);
        room.setRemoteMuted(u"u2"_s, u"TR_cam"_s, true);
    }) << u"me/Ben[local mic] u2/Ali[]"_s;
    QTest::newRow("camera unsubscribed") << withAli([](FakeRoom &room) {
        subscribed(room, u"u2"_s, u"TR_cam"_s, TrackKind::Video, TrackSource::Camera);
        room.unsubscribe(u"u2"_s, u"TR_cam"_s);
    }) << u"me/Ben[local mic] u2/Ali[]"_s;
    QTest::newRow("screen share with sound") << withAli([](FakeRoom &room) {
        subscribed(room, u"u2"_s, u"TR_screen"_s, TrackKind::Video, TrackSource::ScreenShare);
        subscribed(room, u"u2"_s, u"TR_screen_audio"_s, TrackKind::Audio,
                   TrackSource::ScreenShareAudio);
    }) << u"me/Ben[local mic] u2/Ali[screen screenAudio]"_s;
    // The share is published at the local participant, past the session's own button, so the tile
    // must follow the room and not a flag set by the button.
    QTest::newRow("own screen share")
        << RoomScript([](FakeRoom &room) { room.local()->publishScreenShare(false); })
        << u"me/Ben[local mic screen]"_s;
    QTest::newRow("status message says deafened")
        << withAli(deafenedBy("true")) << u"me/Ben[local mic] u2/Ali[deaf]"_s;
    QTest::newRow("status message says hearing again") << withAli([deafenedBy](FakeRoom &room) {
        deafenedBy("true")(room);
        deafenedBy("false")(room);
    }) << u"me/Ben[local mic] u2/Ali[]"_s;
    // Covers a peer who deafened before this user could receive the message: the metadata alone is
    // enough to mark the tile.
    QTest::newRow("metadata of an earlier deafen") << withAli([](FakeRoom &room) {
        room.setRemoteMetadata(u"u2"_s, uR"({"deafened":true,"micOn":true})"_s);
    }) << u"me/Ben[local mic] u2/Ali[deaf]"_s;
    // Either source suffices for the mark. The message sets its part to false, the metadata still
    // says true, and the tile stays deaf.
    QTest::newRow("metadata deafened outlasts a hearing message")
        << withAli([deafenedBy](FakeRoom &room) {
               room.setRemoteMetadata(u"u2"_s, uR"({"deafened":true})"_s);
               deafenedBy("false")(room);
           })
        << u"me/Ben[local mic] u2/Ali[deaf]"_s;
    // Each of these follows a deafened message and must leave it standing.
    const std::pair<const char *, QByteArray> ignored[] = {
        {"message of another kind ignored", R"({"t":"meme","deafened":false})"},
        {"deafened as text ignored", deafenMessage(R"("false")")},
        {"deafened missing ignored", R"({"t":"voice","micOn":true})"},
        {"payload not JSON ignored", "deafened=false"},
    };
    // The payload is copied into each script, since the array it comes from is gone when the rows
    // run.
    for (const auto &[name, payload] : ignored) {
        QTest::newRow(name) << withAli([deafenedBy, payload](FakeRoom &room) {
            deafenedBy("true")(room);
            room.receiveData(payload, u"u2"_s);
        }) << u"me/Ben[local mic] u2/Ali[deaf]"_s;
    }
    // Starts from a hearing peer, the other way round from the rows above: a message credited to
    // the wrong participant would show up as a deaf mark.
    QTest::newRow("message without a sender ignored")
        << withAli([](FakeRoom &room) { room.receiveData(deafenMessage("true"), QString()); })
        << u"me/Ben[local mic] u2/Ali[]"_s;
    // The peer leaves with the microphone still subscribed, so the tile must go without an
    // unsubscribe event coming first.
    QTest::newRow("participant leaves") << withAli([micOf](FakeRoom &room) {
        micOf(room);
        room.removeRemote(u"u2"_s);
    }) << u"me/Ben[local mic]"_s;
}

void TestVoiceSession::roomEventsShapeTiles()
{
    QFETCH(RoomScript, script);
    QFETCH(QString, tiles);
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    // Attached after the join, it checks the model's signals and row counts at each change the
    // script causes and reports a breach as a test failure.
    QAbstractItemModelTester modelTester(m_subject->session->tileModel());

    script(*room);

    // No waiting here: tiles must be up to date as soon as the room has delivered its event.
    QCOMPARE(describeTiles(m_subject->session->tiles()), tiles);
}

void TestVoiceSession::playbackSinkFollowsSubscription()
{
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    room->addRemote(u"u2"_s, u"Ali"_s);
    FakeRemotePublication *mic =
        subscribed(*room, u"u2"_s, u"TR_mic"_s, TrackKind::Audio, TrackSource::Microphone);
    FakeRemoteAudioTrack *track = mic->audio.get();
    // A second live sink would play the same voice twice, and a sink that was never started would
    // play nothing, so both counts are checked.
    QCOMPARE(track->liveSinks, 1);
    QCOMPARE(track->startedSinks, 1);

    // The peer's microphone comes back under a new sid, as a new track. The session must attach a
    // sink to it and not count the peer as already playing.
    room->unsubscribe(u"u2"_s, u"TR_mic"_s);
    room->publishRemote(u"u2"_s, u"TR_mic2"_s, TrackKind::Audio, TrackSource::Microphone);
    room->subscribe(u"u2"_s, u"TR_mic2"_s);
    FakeRemoteAudioTrack *second = room->remote(u"u2"_s)->publication(u"TR_mic2"_s)->audio.get();
    QCOMPARE(second->liveSinks, 1);

    m_subject->session->leave();
    // Checked without waiting: leave() itself has to let go of the sinks, not some later clean-up.
    QCOMPARE(second->liveSinks, 0);
}

void TestVoiceSession::remoteSharesAskedInFullQuality()
{
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    room->addRemote(u"u2"_s, u"Ali"_s);
    FakeRemotePublication *share =
        subscribed(*room, u"u2"_s, u"TR_screen"_s, TrackKind::Video, TrackSource::ScreenShare);
    FakeRemotePublication *camera =
        subscribed(*room, u"u2"_s, u"TR_cam"_s, TrackKind::Video, TrackSource::Camera);

    // Only the share gets a request for quality and size. The camera's quality stays unset, which
    // leaves the choice to the room's adaptive streaming.
    QCOMPARE(share->quality, std::optional(VideoQuality::High));
    QCOMPARE(share->dimensions, QSize(1920, 1080));
    QCOMPARE(camera->quality, std::nullopt);
}

void TestVoiceSession::speakingFollowsActiveSpeakers()
{
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    // The peer has no tile in this room, yet is listed: the session passes on the room's
    // identities in their order without matching them to participants.
    room->changeSpeakers({u"u2"_s, u"me"_s});
    QCOMPARE(m_subject->session->speaking(), (QStringList{u"u2"_s, u"me"_s}));
    room->changeSpeakers({});
    QCOMPARE(m_subject->session->speaking(), QStringList());
}

// --- levels, deafen, microphone, devices -------------------------------------------------

void TestVoiceSession::levelsFollowDeafenAndStoredVolumes_data()
{
    // The columns voice and share are the volumes the two tracks end up with, while saved is what
    // the prefs hold. They differ wherever a sound is silenced but its level is kept.
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<std::function<void(VoiceSession &)>>("action");
    QTest::addColumn<double>("voice");
    QTest::addColumn<double>("share");
    QTest::addColumn<QJsonObject>("saved");

    using Action = std::function<void(VoiceSession &)>;
    // Voice is stored under the identity itself and share sound under the same identity with
    // screen: in front, so the two levels of one peer are independent.
    const QJsonObject levels{{u"u2"_s, 0.3}, {u"screen:u2"_s, 0.8}};
    QTest::newRow("stored levels on subscription")
        << levels << Action([](VoiceSession &) {}) << 0.3 << 0.8 << levels;
    QTest::newRow("nothing stored plays at full level")
        << QJsonObject() << Action([](VoiceSession &) {}) << 1.0 << 1.0 << QJsonObject();
    // Deafening sets the tracks to zero but must not write zeros to the prefs, or hearing again
    // would have no level to return to.
    QTest::newRow("deafened silences voice and share sound")
        << levels << Action([](VoiceSession &s) { s.toggleDeafen(); }) << 0.0 << 0.0 << levels;
    QTest::newRow("hearing again restores stored levels") << levels << Action([](VoiceSession &s) {
        s.toggleDeafen();
        s.toggleDeafen();
    }) << 0.3 << 0.8 << levels;
    QTest::newRow("voice level leaves share sound alone")
        << QJsonObject() << Action([](VoiceSession &s) { s.setUserVolume(u"u2"_s, 0.5); }) << 0.5
        << 1.0 << QJsonObject{{u"u2"_s, 0.5}};
    QTest::newRow("share level leaves voice alone")
        << QJsonObject() << Action([](VoiceSession &s) { s.setUserVolume(u"screen:u2"_s, 0.0); })
        << 1.0 << 0.0 << QJsonObject{{u"screen:u2"_s, 0.0}};
    QTest::newRow("level up to twice as loud")
        << QJsonObject() << Action([](VoiceSession &s) { s.setUserVolume(u"u2"_s, 1.7); }) << 1.7
        << 1.0 << QJsonObject{{u"u2"_s, 1.7}};
    // Clamped before it is kept: 2.6 becomes 2.0 both on the track and in the prefs, so the stored
    // level never leaves the range 0 to 2.
    QTest::newRow("level above two clamped")
        << QJsonObject() << Action([](VoiceSession &s) { s.setUserVolume(u"u2"_s, 2.6); }) << 2.0
        << 1.0 << QJsonObject{{u"u2"_s, 2.0}};
    // Silencing uses the same keys as the levels, so the voice drops to 0.0 while the share of the
    // same peer stays at 0.8.
    QTest::newRow("voice silenced for me leaves share sound")
        << levels << Action([](VoiceSession &s) { s.setMutedForMe(u"u2"_s, true); }) << 0.0 << 0.8
        << levels;
    QTest::newRow("share sound silenced for me leaves voice")
        << levels << Action([](VoiceSession &s) { s.setMutedForMe(u"screen:u2"_s, true); }) << 0.3
        << 0.0 << levels;
    QTest::newRow("heard again at the stored level") << levels << Action([](VoiceSession &s) {
        s.setMutedForMe(u"u2"_s, true);
        s.setMutedForMe(u"u2"_s, false);
    }) << 0.3 << 0.8 << levels;
    // The new level is stored but not played: the prefs get 1.5 and the track stays at 0.0 until
    // the voice is heard again.
    QTest::newRow("level set while silenced for me stays silent")
        << QJsonObject() << Action([](VoiceSession &s) {
               s.setMutedForMe(u"u2"_s, true);
               s.setUserVolume(u"u2"_s, 1.5);
           })
        << 0.0 << 1.0 << QJsonObject{{u"u2"_s, 1.5}};
    QTest::newRow("level below zero clamped")
        << QJsonObject() << Action([](VoiceSession &s) { s.setUserVolume(u"u2"_s, -0.2); }) << 0.0
        << 1.0 << QJsonObject{{u"u2"_s, 0.0}};
    QTest::newRow("level set while deafened stays silent")
        << QJsonObject() << Action([](VoiceSession &s) {
               s.toggleDeafen();
               s.setUserVolume(u"u2"_s, 0.4);
           })
        << 0.0 << 0.0 << QJsonObject{{u"u2"_s, 0.4}};
    // The level set in silence takes effect once the user hears again: 0.4 for the voice, and 1.0
    // for the share, which has no stored level.
    QTest::newRow("level set while deafened heard after")
        << QJsonObject() << Action([](VoiceSession &s) {
               s.toggleDeafen();
               s.setUserVolume(u"u2"_s, 0.4);
               s.toggleDeafen();
           })
        << 0.4 << 1.0 << QJsonObject{{u"u2"_s, 0.4}};
}

void TestVoiceSession::levelsFollowDeafenAndStoredVolumes()
{
    QFETCH(QJsonObject, stored);
    QFETCH(std::function<void(VoiceSession &)>, action);
    QFETCH(double, voice);
    QFETCH(double, share);
    QFETCH(QJsonObject, saved);
    // The session reads the stored levels once, when it is made.
    saveVoicePrefs({.volumes = stored});
    // Replaces the session init() made, which has already read the empty prefs.
    m_subject = std::make_unique<SessionUnderTest>(m_service);
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    room->addRemote(u"u2"_s, u"Ali"_s);
    // Both tracks are playing before the action runs, so a row with an action checks changes to
    // running tracks, and a row without one checks the level given on subscription.
    subscribed(*room, u"u2"_s, u"TR_mic"_s, TrackKind::Audio, TrackSource::Microphone);
    subscribed(*room, u"u2"_s, u"TR_share"_s, TrackKind::Audio, TrackSource::ScreenShareAudio);

    action(*m_subject->session);

    QCOMPARE(volumeOf(*room, u"u2"_s, u"TR_mic"_s), voice);
    QCOMPARE(volumeOf(*room, u"u2"_s, u"TR_share"_s), share);
    QCOMPARE(QJsonObject::fromVariantMap(m_subject->session->volumes()), saved);
    // The level is heard at once, but the write to the prefs may be put off, so only this compare
    // waits.
    QTRY_COMPARE(loadVoicePrefs().volumes, saved);
}

void TestVoiceSession::sliderDragIsStoredWhenItEnds_data()
{
    // Each row ends the drag in its own way. The test object is passed in so that a row can leave
    // the room or destroy the subject itself.
    QTest::addColumn<std::function<void(TestVoiceSession &)>>("end");

    using End = std::function<void(TestVoiceSession &)>;
    // Waits for the quiet time the deferred save needs, plus five seconds so that a slow machine
    // does not fail the test.
    QTest::newRow("drag goes quiet") << End([](TestVoiceSession &) {
        QTRY_VERIFY_WITH_TIMEOUT(!loadVoicePrefs().volumes.isEmpty(),
                                 int(DeferredVolumeSave::kQuietTime.count()) + 5000);
    });
    // Leaving has to write the waiting level itself: the compare at the end of the test does not
    // wait for the quiet time.
    QTest::newRow("room left right after the drag")
        << End([](TestVoiceSession &t) { t.m_subject->session->leave(); });
    // Destroying the session must write the level too, since no event loop will be there to fire a
    // timer when the program ends.
    QTest::newRow("program quits right after the drag")
        << End([](TestVoiceSession &t) { t.m_subject.reset(); });
    // The device is saved while the levels are still waiting. The later write must change only the
    // levels, or it would bring back the prefs from before the choice.
    QTest::newRow("device chosen during the drag is kept") << End([](TestVoiceSession &t) {
        t.m_subject->session->switchDevice(u"audioinput"_s, u"usb-mic"_s);
        t.m_subject->session->leave();
        QCOMPARE(loadVoicePrefs().micId, u"usb-mic"_s);
    });
}

void TestVoiceSession::sliderDragIsStoredWhenItEnds()
{
    QFETCH(std::function<void(TestVoiceSession &)>, end);
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    room->addRemote(u"u2"_s, u"Ali"_s);
    subscribed(*room, u"u2"_s, u"TR_mic"_s, TrackKind::Audio, TrackSource::Microphone);
    VoiceSession &session = *m_subject->session;

    // A drag from 100 % down to 37 %: every step is heard at once.
    for (int percent = 100; percent >= 37; --percent) {
        // The loop makes 64 steps, from 1.00 down to 0.37, without returning to the event loop, so
        // the track must follow inside the call.
        session.setUserVolume(u"u2"_s, percent / 100.0);
        QCOMPARE(volumeOf(*room, u"u2"_s, u"TR_mic"_s), percent / 100.0);
    }
    // Not a file write per step.
    QCOMPARE(loadVoicePrefs().volumes, QJsonObject());
    end(*this);
    // A failed check inside a row's lambda returns only from the lambda, so the test has to ask
    // here whether to go on.
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(loadVoicePrefs().volumes, (QJsonObject{{u"u2"_s, 0.37}}));
}

void TestVoiceSession::deafenAnnouncesAndKeepsMicrophone()
{
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    // Removes the join's own lines, so that the compare below can demand the exact list.
    room->log.clear();

    session.toggleDeafen();

    QVERIFY(session.deafened());
    // The whole log is compared, which also proves that deafening makes no microphone call: only
    // the message and the metadata go out.
    QTRY_COMPARE(
        room->log,
        (QStringList{uR"(publishData {"t":"voice","micOn":true,"deafened":true} reliable)"_s,
                     uR"(setMetadata {"deafened":true,"micOn":true})"_s}));
    QTRY_COMPARE(describeTiles(session.tiles()), u"me/Ben[local mic deaf]"_s);
    QVERIFY(session.micOn());
    // Asked of the room as well as the session, because the flag alone would not show a microphone
    // that was switched off underneath it.
    QVERIFY(room->local()->isMicrophoneEnabled());
}

void TestVoiceSession::micToggle_data()
{
    QTest::addColumn<int>("toggles");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("lastCall");
    QTest::addColumn<bool>("micOn");
    QTest::addColumn<QString>("error");

    QTest::newRow("off") << 1 << false << u"setMicrophoneEnabled false"_s << false << QString();
    // The second toggle opens the microphone with the prefs as they are at that moment, mic-3
    // without noise suppression, and not with those of the join.
    QTest::newRow("on again with the stored capture")
        << 2 << false
        << u"setMicrophoneEnabled true device=mic-3 channels=1 echo=true noise=false gain=true"_s
        << true << QString();
    // The refusal hits the call that switches off. The session still reports the microphone as
    // off, together with an error line.
    QTest::newRow("refused") << 1 << true << u"setMicrophoneEnabled false"_s << false
                             << u"Mikrofon açılamadı"_s;
}

void TestVoiceSession::micToggle()
{
    QFETCH(int, toggles);
    QFETCH(bool, refused);
    QFETCH(QString, lastCall);
    QFETCH(bool, micOn);
    QFETCH(QString, error);
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    // Saved after the join, so the microphone that is already open runs on the defaults, and only
    // a new opening can show these values.
    saveVoicePrefs({.micId = u"mic-3"_s, .noiseSuppression = false});
    if (refused)
        room->queueOutcome(u"setMicrophoneEnabled"_s, MediaOutcome::failure(u"device lost"_s));

    for (int i = 0; i < toggles; ++i) {
        // The microphone starts on, so even rounds switch it off and odd rounds on: round 0
        // announces false, round 1 announces true.
        const QString announced =
            uR"(publishData {"t":"voice","micOn":%1,"deafened":false} reliable)"_s.arg(
                i % 2 == 0 ? u"false"_s : u"true"_s);
        session.toggleMic();
        // With a refusal this holds at once, and the waiting is left to the compare of micOn after
        // the loop.
        QTRY_VERIFY(room->log.contains(announced) || refused);
        room->log.removeAll(announced);
    }

    QTRY_COMPARE(session.micOn(), micOn);
    QVERIFY(room->log.contains(lastCall));
    QCOMPARE(session.error(), error);
    QTRY_COMPARE(describeTiles(session.tiles()),
                 micOn ? u"me/Ben[local mic]"_s : u"me/Ben[local]"_s);
}

void TestVoiceSession::lateMicToggleAfterLeaveIsDropped()
{
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    // Created after the join, so that the signals of joining do not count.
    QSignalSpy micChanges(&session, &VoiceSession::micOnChanged);

    session.toggleMic();
    // Nothing runs the event loop between the two calls, so the toggle's answer is still on its
    // way when the room is left.
    session.leave();

    // Lets the late answer arrive before looking; without this the checks below would pass simply
    // because nothing had happened yet.
    QVERIFY(waitForQueuedWork());
    // Leaving puts the flag back to on. A late answer that was still obeyed would switch it off
    // and emit the signal.
    QVERIFY(session.micOn());
    QCOMPARE(micChanges.size(), 0);
    QVERIFY(!room->log.contains(
        uR"(publishData {"t":"voice","micOn":false,"deafened":false} reliable)"_s));
}

void TestVoiceSession::destroyedSessionRunsNoLateCompletion()
{
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    // Each of these completes later and would then announce the flags to the room, apply the
    // microphone's options or publish the share's sound.
    session.toggleMic();
    session.toggleDeafen();
    session.switchDevice(u"audioinput"_s, u"usb-mic"_s);
    // This asks for a capture first. Nothing is published until the capture has been picked, which
    // the test does by hand below.
    session.toggleScreen(u"high"_s);
    FakeDisplayCapture *capture = m_subject->displays->last();
    QVERIFY(capture);
    capture->pick(true, true);
    // Makes sure the video's publishing is under way but unanswered, as the sound would follow
    // only on that answer.
    QVERIFY(room->log.last().startsWith(u"publishScreenShareVideo"_s));
    // Destroys the session alone. The subject keeps the rooms, so the log can still be read
    // afterwards.
    m_subject->session.reset();
    const qsizetype leftAt = room->log.lastIndexOf(u"disconnect"_s);
    QVERIFY(leftAt >= 0);

    // The scripted room answers in call order: once this answer is in, every earlier one is.
    QObject probe;
    bool probed = false;
    // This marker call adds a startAudio line of its own, which is why the compare below expects
    // one after the disconnect.
    room->startAudio(&probe, [&](const MediaOutcome &) { probed = true; });
    QTRY_VERIFY(probed);
    // Anything between or after these two lines would be a completion that ran on behalf of the
    // destroyed session.
    QCOMPARE(room->log.mid(leftAt), (QStringList{u"disconnect"_s, u"startAudio"_s}));
}

void TestVoiceSession::switchDeviceSavesAndSwitches_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("micId");
    QTest::addColumn<QString>("speakerId");

    // A new microphone needs the processing settings again, so a second call follows the switch;
    // noise=true comes from prefs that do not set it.
    QTest::newRow("microphone while connected re-applies processing")
        << true << u"audioinput"_s << u"mic-9"_s
        << QStringList{u"switchActiveDevice audioinput mic-9"_s, u"applyConstraints noise=true"_s}
        << u"mic-9"_s << u"old-speaker"_s;
    // The empty id is stored as it is, and only the call to the room spells it as default. A
    // speaker needs no second call.
    QTest::newRow("speaker back to the system default")
        << true << u"audiooutput"_s << QString()
        << QStringList{u"switchActiveDevice audiooutput default"_s} << u"old-mic"_s << QString();
    QTest::newRow("without a room only saved") << false << u"audioinput"_s << u"mic-9"_s
                                               << QStringList() << u"mic-9"_s << u"old-speaker"_s;
    // Neither a call nor a write: both stored ids must come out as they went in.
    QTest::newRow("unknown kind changes nothing")
        << true << u"videoinput"_s << u"cam"_s << QStringList() << u"old-mic"_s << u"old-speaker"_s;
}

void TestVoiceSession::switchDeviceSavesAndSwitches()
{
    QFETCH(bool, connected);
    QFETCH(QString, kind);
    QFETCH(QString, deviceId);
    QFETCH(QStringList, calls);
    QFETCH(QString, micId);
    QFETCH(QString, speakerId);
    // Stays null in the row without a room, where there is no log to compare and only the prefs
    // are checked.
    FakeRoom *room = nullptr;
    if (connected) {
        room = m_subject->joinVoiceRoom();
        QVERIFY(room);
        room->log.clear();
    }
    // Saved after the join so that joining makes no switch to these ids. They also show that
    // choosing one device leaves the other's stored id alone.
    saveVoicePrefs({.micId = u"old-mic"_s, .speakerId = u"old-speaker"_s});

    m_subject->session->switchDevice(kind, deviceId);

    if (room) {
        // Calls can come in after switchDevice() has returned, so their number is awaited before
        // the text is compared.
        QTRY_COMPARE(room->log.size(), calls.size());
        QCOMPARE(room->log, calls);
    }
    QCOMPARE(loadVoicePrefs().micId, micId);
    QCOMPARE(loadVoicePrefs().speakerId, speakerId);
}

void TestVoiceSession::shareButtonStopsRunningShareOnly()
{
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    room->log.clear();

    // With no share running, the button only opens the choice of what to share, so the flag stays
    // off and the room hears nothing.
    session.toggleScreen(u"high"_s);
    QVERIFY(!session.screenOn());
    QVERIFY(room->log.isEmpty());

    room->local()->publishScreenShare(true);
    QVERIFY(session.screenOn());
    // With a share running the button stops it, whoever started it: this one was published at the
    // room directly.
    session.toggleScreen();
    QTRY_VERIFY(!session.screenOn());
    // The full log again: publishing by hand left no line in it, and stopping takes a single call.
    QCOMPARE(room->log, QStringList{u"setScreenShareEnabled false"_s});
    QCOMPARE(describeTiles(session.tiles()), u"me/Ben[local mic]"_s);
    QCOMPARE(session.error(), QString());
}

// --- teardown -----------------------------------------------------------------------------

void TestVoiceSession::leaveResetsFlagsAndKeepsError()
{
    // The level has to be stored before the session is made, hence the rebuilt subject on the next
    // line.
    saveVoicePrefs({.volumes = QJsonObject{{u"u2"_s, 0.25}}});
    m_subject = std::make_unique<SessionUnderTest>(m_service);
    m_subject->rooms->prepare = [](FakeRoom &room) {
        // Two refusals, one for each try of the join, leave the microphone off and an error line
        // set, so the leave below has both to deal with.
        room.queueOutcome(u"setMicrophoneEnabled"_s, MediaOutcome::failure({}));
        room.queueOutcome(u"setMicrophoneEnabled"_s, MediaOutcome::failure({}));
    };
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    room->addRemote(u"u2"_s, u"Ali"_s);
    room->receiveData(deafenMessage("true"), u"u2"_s);
    room->changeSpeakers({u"u2"_s});
    // By now each value that leaving should reset differs from its starting state, except the
    // share; otherwise the checks could pass on a session that resets nothing.
    session.toggleDeafen();
    QVERIFY(!session.micOn());

    session.leave();

    QCOMPARE(session.session(), std::nullopt);
    QCOMPARE(session.state(), VoiceSession::State::Idle);
    QVERIFY(session.tiles().isEmpty());
    QVERIFY(session.speaking().isEmpty());
    // It was off before the leave, so this shows a reset and not a value left over.
    QVERIFY(session.micOn());
    QVERIFY(!session.deafened());
    QVERIFY(!session.screenOn());
    // The message stays readable after the room is gone; the next successful join clears it, as
    // the end of this test shows.
    QCOMPARE(session.error(), u"Mikrofon açılamadı. İzin ve aygıt ayarını kontrol et."_s);
    // Levels belong to the user and not to the room, so leaving keeps them.
    QCOMPARE(session.volumes().value(u"u2"_s).toDouble(), 0.25);
    QTRY_COMPARE(room->log.last(), u"disconnect"_s);

    // The deafened peer seen in the old room is forgotten in the next one.
    m_subject->rooms->prepare = [](FakeRoom &next) {
        // The same identity is already in the room at connect time. A deafened mark kept by
        // identity would show on its tile straight away.
        next.presentOnConnect = {{u"u2"_s, u"Ali"_s}};
    };
    QVERIFY(m_subject->joinVoiceRoom());
    QCOMPARE(describeTiles(session.tiles()), u"me/Ben[local mic] u2/Ali[]"_s);
    QCOMPARE(session.error(), QString());
}

void TestVoiceSession::serverDropClearsStageButKeepsRoomAndFlags()
{
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    // Set before the drop, so that the flag can be seen to survive it.
    session.toggleDeafen();
    room->addRemote(u"u2"_s, u"Ali"_s);
    room->changeSpeakers({u"u2"_s});

    room->dropFromServer();

    QCOMPARE(session.session(), std::nullopt);
    // A state apart from Idle, which is what leave() gives: the user did not ask for this end.
    QCOMPARE(session.state(), VoiceSession::State::Dropped);
    QVERIFY(session.tiles().isEmpty());
    QVERIFY(session.speaking().isEmpty());
    QVERIFY(session.deafened());
    // The session does not hang up on a dropped room by itself. The room is kept, and the
    // disconnect goes out only with the leave below.
    QVERIFY(!room->log.contains(u"disconnect"_s));

    session.leave();
    QCOMPARE(room->log.last(), u"disconnect"_s);
    // The flags are reset by leaving, not by the drop, so a dropped user stays deafened until
    // then.
    QVERIFY(!session.deafened());
}

// --- tile model ------------------------------------------------------------------------------

void TestVoiceSession::tileModelAppliesFewestChanges_data()
{
    // The three numbers count signals, not rows, so a full reset of the model or a removal and
    // insertion in place of a move would fail.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("moved");

    // Two new tiles mean two insertions: rows are announced one by one, not as a range.
    QTest::newRow("first tiles") << QStringList() << QStringList{u"me"_s, u"a"_s} << 2 << 0 << 0;
    QTest::newRow("one joins at the end")
        << QStringList{u"me"_s, u"a"_s} << QStringList{u"me"_s, u"a"_s, u"b"_s} << 1 << 0 << 0;
    QTest::newRow("one leaves in the middle")
        << QStringList{u"me"_s, u"a"_s, u"b"_s} << QStringList{u"me"_s, u"b"_s} << 0 << 1 << 0;
    // Swapping the last two tiles is a single move, so a view can keep the items it has already
    // built for them.
    QTest::newRow("order changes") << QStringList{u"me"_s, u"a"_s, u"b"_s}
                                   << QStringList{u"me"_s, u"b"_s, u"a"_s} << 0 << 0 << 1;
    QTest::newRow("everybody gone") << QStringList{u"me"_s, u"a"_s} << QStringList() << 0 << 2 << 0;
}

void TestVoiceSession::tileModelAppliesFewestChanges()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, moved);
    const auto tilesOf = [](const QStringList &ids) {
        QList<ParticipantTile> tiles;
        for (const QString &id : ids)
            tiles.append(ParticipantTile{.id = id, .name = id.toUpper()});
        return tiles;
    };
    // The model is tested alone, without a session or room, so the tiles need no more than an id
    // and a name.
    ParticipantTileModel model;
    QAbstractItemModelTester tester(&model);
    // Filled before the spies exist, so that the starting rows are not counted as insertions.
    model.setTiles(tilesOf(before));
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);

    model.setTiles(tilesOf(after));

    QStringList ids;
    // Reads the ids back through the model's own role, the way a view would, so the order is
    // checked from the outside.
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row).data(ParticipantTileModel::IdRole).toString());
    QCOMPARE(ids, after);
    QCOMPARE(inserts.size(), inserted);
    QCOMPARE(removals.size(), removed);
    QCOMPARE(moves.size(), moved);
}

// Runs on a QCoreApplication without a GUI, which still provides the event loop the QTRY macros
// need. The class is defined in a source file, so its moc output is included below.
QTEST_GUILESS_MAIN(TestVoiceSession)
#include "tst_voicesession.moc"
