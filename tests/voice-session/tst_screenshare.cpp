/*
 * Drives a VoiceSession through screen sharing against a scripted display capture and a scripted
 * room that logs its calls as text. A share begins with toggleScreen, which opens a capture; the
 * test then answers that capture with pick, cancel, fail or end, and compares the room log, the
 * tiles and the capture's stop count with what it expects. Publishing finishes in later event-loop
 * turns, so results that depend on it are awaited with the QTRY macros. The cleaner tests read the
 * ShareAudioCleaner from the local participant's shareProcessor and check its gains, or the number
 * of live track copies, as voices come and go.
 */
#include "VoiceSessionFixture.h"
#include "share/ShareAudioCleaner.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::Literals::StringLiterals;

// Answers the picker (and whatever else the row needs) once the share has asked for it.
using PickerScript = std::function<void(FakeDisplayCapture &, FakeRoom &)>;
// QTest keeps data table cells by meta type, so a function can be a column and each row can bring
// its own script.
Q_DECLARE_METATYPE(PickerScript)
using SessionScript = std::function<void(VoiceSession &, FakeRoom &)>;
Q_DECLARE_METATYPE(SessionScript)
Q_DECLARE_METATYPE(zarimok::DisplaySurface)

namespace {

// Compared as a whole line with the room's log, so a change to any option, to their order or to
// the spacing has to be made here too. The sound settings are part of the picture's call as well.
const QString kHighVideo =
    u"publishScreenShareVideo size=1920x1080 bitrate=8000000 fps=60 simulcast=false hint=detail audioBitrate=128000 channels=2 dtx=false red=true"_s;
// Expected both for "standard" and for a quality name the session does not know.
const QString kStandardVideo =
    u"publishScreenShareVideo size=1280x720 bitrate=2500000 fps=30 simulcast=false hint=detail audioBitrate=128000 channels=2 dtx=false red=true"_s;

// Builds the expected sound call from the picture call, since both carry the same options: the
// call name is swapped and the processing word is added after a space. With kHighVideo and
// "processed" the result starts with "publishScreenShareAudio size=1920x1080" and ends with
// "red=true processed".
QString audioCall(const QString &videoCall, const char *processing)
{
    // A copy, because replace changes the string in place and the constants are shared by several
    // tests.
    QString call = videoCall;
    call.replace(u"publishScreenShareVideo"_s, u"publishScreenShareAudio"_s);
    return call + u' ' + QLatin1StringView(processing);
}

// The cleaner's graph as "key=gain" by key; "none" without a cleaner.
QString describeGraph(const FakeRoom &room)
{
    // The cast gives null both when no processor is set and when it is of another type, so either
    // case reads as "none".
    const auto *cleaner =
        dynamic_cast<const ShareAudioCleaner *>(room.local()->shareProcessor.get());
    if (!cleaner)
        return u"none"_s;
    // The parts keep the order of entries(), and the expected strings rely on it. A voice u2 with
    // track TR_a at gain -0.5 becomes "u2:TR_a=-0.5". A cleaner without entries gives an empty
    // string, which differs from "none".
    QStringList parts;
    for (const ShareAudioCleaner::EntryState &entry : cleaner->entries())
        parts.append(entry.key + u'=' + QString::number(entry.gain));
    return parts.join(u' ');
}

// Publishes an audio track for a participant and then subscribes to it, in that order. The callers
// have already put the identity in the room, through presentOnConnect or addRemote.
FakeRemotePublication *subscribedVoice(FakeRoom &room, const QString &identity, const QString &sid,
                                       TrackSource source = TrackSource::Microphone)
{
    FakeRemotePublication *publication =
        room.publishRemote(identity, sid, TrackKind::Audio, source);
    room.subscribe(identity, sid);
    return publication;
}

} // namespace

class TestScreenShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void shareGoesOutInItsQualityAndStopsWhateverQualityIsPassed_data();
    void shareGoesOutInItsQualityAndStopsWhateverQualityIsPassed();
    void failedStartEndsQuietly_data();
    void failedStartEndsQuietly();
    void halfStartedShareIsUndone();
    void captureEndStopsShare();
    void captureEndWhilePublishingLeavesNothingPublished();
    void leaveWhileSharingEndsShareAndLaterEndChangesNothing();
    void cleanerGraphFollowsRoomAndLevels_data();
    void cleanerGraphFollowsRoomAndLevels();
    void cleanerStopsClonesOfVoicesThatLeave();

private:
    // Joins, starts a share, answers the picker and waits until the share is out.
    FakeRoom *joinAndShare(bool withAudio, DisplaySurface surface = DisplaySurface::Monitor);

    // Started once for all tests. It is declared before m_subject and therefore destroyed after
    // it.
    VoiceService m_service;
    // Built anew by init before each test function and each data row, so no log, capture or timer
    // carries over.
    std::unique_ptr<SessionUnderTest> m_subject;
};

void TestScreenShare::initTestCase()
{
    // Has to come before the service starts, so that paths asked of QStandardPaths lead to the
    // test locations and not to the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    QString error;
    // When this fails, QTest runs none of the test functions, so they can take a running service
    // for granted.
    QVERIFY2(m_service.start(&error), qPrintable(error));
}

void TestScreenShare::init()
{
    // Cleared before the session is built, so that it starts without settings stored by an earlier
    // row, such as a changed voice level.
    clearStoredPrefs();
    m_subject = std::make_unique<SessionUnderTest>(m_service);
}

void TestScreenShare::cleanup()
{
    // Ends the session here and not at the next init, so that it is also gone after the last test,
    // while the service still exists.
    m_subject.reset();
}

// Returns null at the first step that fails. QVERIFY cannot be used here because it leaves with a
// plain return, so callers check the pointer themselves.
FakeRoom *TestScreenShare::joinAndShare(bool withAudio, DisplaySurface surface)
{
    FakeRoom *room = m_subject->joinVoiceRoom();
    if (!room)
        return nullptr;
    VoiceSession &session = *m_subject->session;
    session.toggleScreen(u"high"_s);
    FakeDisplayCapture *capture = m_subject->displays->last();
    if (!capture)
        return nullptr;
    // The first argument says whether the capture has a picture, the second whether it has sound.
    // The picture is present here, so only the sound and the surface vary.
    capture->pick(true, withAudio, surface);
    // The share is out only after the publish calls have been answered; qWaitFor keeps the event
    // loop running meanwhile, for at most 5 seconds.
    if (!QTest::qWaitFor([&] { return session.screenOn(); }, 5000))
        return nullptr;
    return room;
}

// --- starting and stopping ---------------------------------------------------------------

void TestScreenShare::shareGoesOutInItsQualityAndStopsWhateverQualityIsPassed_data()
{
    QTest::addColumn<QString>("quality");
    // Size and frame rate are checked on the capture request, videoCall on what is published, so a
    // row fails if the two disagree about the quality.
    QTest::addColumn<QSize>("idealSize");
    QTest::addColumn<int>("idealFrameRate");
    QTest::addColumn<QString>("videoCall");

    QTest::newRow("high") << u"high"_s << QSize(1920, 1080) << 60 << kHighVideo;
    QTest::newRow("standard") << u"standard"_s << QSize(1280, 720) << 30 << kStandardVideo;
    QTest::newRow("unknown quality counts as standard")
        << u"ultra"_s << QSize(1280, 720) << 30 << kStandardVideo;
}

void TestScreenShare::shareGoesOutInItsQualityAndStopsWhateverQualityIsPassed()
{
    QFETCH(QString, quality);
    QFETCH(QSize, idealSize);
    QFETCH(int, idealFrameRate);
    QFETCH(QString, videoCall);
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    // Drops the calls made while joining, so that the whole log can be compared with the share's
    // calls alone.
    room->log.clear();
    QSignalSpy screenChanges(&session, &VoiceSession::screenOnChanged);

    session.toggleScreen(quality);
    FakeDisplayCapture *capture = m_subject->displays->last();
    QVERIFY(capture);
    // Held by reference on purpose: stops is read again after the share has ended and must show
    // the new count.
    const FakeDisplayCapture::Record &record = m_subject->displays->lastRecord();
    QVERIFY(record.request);
    QCOMPARE(record.request->idealSize, idealSize);
    QCOMPARE(record.request->idealFrameRate, idealFrameRate);
    QVERIFY(record.request->includeSystemAudio);
    // An open picker is not yet a share: screenOn stays false until the picture and sound have
    // been published.
    QVERIFY(!session.screenOn());

    capture->pick(true, true);
    QTRY_VERIFY(session.screenOn());
    // The picture goes out first and the sound second. Both calls carry the same options, and the
    // sound is marked as processed.
    QCOMPARE(room->log, (QStringList{videoCall, audioCall(videoCall, "processed")}));
    QCOMPARE(describeTiles(session.tiles()), u"me/Ben[local mic screen screenAudio]"_s);
    QCOMPARE(screenChanges.size(), 1);

    // The other quality is passed on purpose: a running share stops whatever it is asked.
    room->log.clear();
    session.toggleScreen(quality == u"high"_s ? u"standard"_s : u"high"_s);
    QTRY_VERIFY(!session.screenOn());
    // One call takes down picture and sound together.
    QCOMPARE(room->log, QStringList{u"setScreenShareEnabled false"_s});
    QCOMPARE(record.stops, 1);
    QCOMPARE(describeTiles(session.tiles()), u"me/Ben[local mic]"_s);
    // Still one capture: the second toggle stopped the share and did not open another picker.
    QCOMPARE(m_subject->displays->captures.size(), 1u);
    QCOMPARE(session.error(), QString());
}

// The calls column is the complete room log after the attempt, and stops is how often the capture
// must have been stopped by then.
void TestScreenShare::failedStartEndsQuietly_data()
{
    QTest::addColumn<PickerScript>("script");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("stops");

    // A cancelled picker leaves no running capture, so there is nothing to publish and nothing to
    // stop.
    QTest::newRow("picker cancelled")
        << PickerScript([](FakeDisplayCapture &capture, FakeRoom &) { capture.cancel(); })
        << QStringList() << 0;
    QTest::newRow("capture refused")
        << PickerScript([](FakeDisplayCapture &capture, FakeRoom &) { capture.fail(); })
        << QStringList() << 0;
    // The user did pick something and the capture runs with sound only. Without a picture nothing
    // is published, but the capture still has to be stopped once.
    QTest::newRow("capture without a picture is stopped")
        << PickerScript([](FakeDisplayCapture &capture, FakeRoom &) { capture.pick(false, true); })
        << QStringList() << 1;
    QTest::newRow("picture refused by the room stops the capture")
        << PickerScript([](FakeDisplayCapture &capture, FakeRoom &room) {
               // Queued before the pick, because the pick sets the publishing off. The refused
               // call still appears in the log, and no sound call follows it.
               room.queueOutcome(u"publishScreenShareVideo"_s, MediaOutcome::failure(u"denied"_s));
               capture.pick(true, true);
           })
        << QStringList{kHighVideo} << 1;
}

// Quietly means that neither screenOnChanged nor errorChanged is emitted at any point, not merely
// that the final values look right. The spies are therefore set up before the share is asked for.
void TestScreenShare::failedStartEndsQuietly()
{
    QFETCH(PickerScript, script);
    QFETCH(QStringList, calls);
    QFETCH(int, stops);
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    room->log.clear();
    QSignalSpy screenChanges(&session, &VoiceSession::screenOnChanged);
    QSignalSpy errors(&session, &VoiceSession::errorChanged);

    // No quality is passed. The last row expects kHighVideo, so the default is the high quality.
    session.toggleScreen();
    script(*m_subject->displays->last(), *room);

    QTRY_COMPARE(m_subject->displays->lastRecord().stops, stops);
    QTRY_COMPARE(room->log, calls);
    QVERIFY(!room->local()->isScreenShareEnabled());
    QCOMPARE(screenChanges.size(), 0);
    QCOMPARE(errors.size(), 0);
    QCOMPARE(describeTiles(session.tiles()), u"me/Ben[local mic]"_s);

    // Nothing of the failed start is left to stand in the way of the next one.
    session.toggleScreen();
    // A second capture exists only if the session has let go of the first attempt and opened the
    // picker again.
    QCOMPARE(m_subject->displays->captures.size(), 2u);
}

// The picture gets through and the sound is refused. The session takes the picture back too, so
// the others never keep a share that the user sees as off.
void TestScreenShare::halfStartedShareIsUndone()
{
    // Set before joining, because prepare is applied to the room that the join creates.
    m_subject->rooms->prepare = [](FakeRoom &room) {
        room.queueOutcome(u"publishScreenShareAudio"_s, MediaOutcome::failure(u"no room for it"_s));
    };
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    room->log.clear();

    session.toggleScreen(u"high"_s);
    m_subject->displays->last()->pick(true, true);

    // Waits for the third call, the withdrawal, before the order is compared. The calls are
    // picture, refused sound, then setScreenShareEnabled false.
    QTRY_COMPARE(room->log.size(), 3);
    QCOMPARE(room->log, (QStringList{kHighVideo, audioCall(kHighVideo, "processed"),
                                     u"setScreenShareEnabled false"_s}));
    QTRY_COMPARE(describeTiles(session.tiles()), u"me/Ben[local mic]"_s);
    QVERIFY(!session.screenOn());
    QCOMPARE(m_subject->displays->lastRecord().stops, 1);
    QCOMPARE(session.error(), QString());
}

// The capture ends from its own side, without toggleScreen being called.
void TestScreenShare::captureEndStopsShare()
{
    FakeRoom *room = joinAndShare(true);
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    room->log.clear();

    m_subject->displays->last()->end();

    // Checked without waiting: the flag and the cleaner are cleared while end() runs, whereas the
    // room's call and the tiles may follow in later turns.
    QVERIFY(!session.screenOn());
    QCOMPARE(describeGraph(*room), u"none"_s);
    QTRY_COMPARE(room->log, QStringList{u"setScreenShareEnabled false"_s});
    QTRY_COMPARE(describeTiles(session.tiles()), u"me/Ben[local mic]"_s);
}

// Covers the gap between the pick and the finished publishing. The picture call cannot be
// recalled, so it must be followed by a withdrawal, and the sound must not be published at all.
void TestScreenShare::captureEndWhilePublishingLeavesNothingPublished()
{
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    room->log.clear();

    session.toggleScreen(u"high"_s);
    FakeDisplayCapture *capture = m_subject->displays->last();
    // No event-loop turn lies between pick and end, so the session cannot have completed the share
    // before the capture ends.
    capture->pick(true, true);
    // The picture is on its way out when the user stops the capture.
    capture->end();

    QTRY_COMPARE(room->log, (QStringList{kHighVideo, u"setScreenShareEnabled false"_s}));
    QVERIFY(!room->local()->isScreenShareEnabled());
    QVERIFY(!session.screenOn());
}

void TestScreenShare::leaveWhileSharingEndsShareAndLaterEndChangesNothing()
{
    FakeRoom *room = joinAndShare(true);
    QVERIFY(room);
    VoiceSession &session = *m_subject->session;
    // Leaving may delete the capture. The QPointer turns null in that case, and the late end below
    // is skipped.
    QPointer<FakeDisplayCapture> capture = m_subject->displays->last();

    session.leave();

    QVERIFY(!session.screenOn());
    QCOMPARE(m_subject->displays->lastRecord().stops, 1);
    QTRY_COMPARE(room->log.last(), u"disconnect"_s);
    // Taken once the disconnect is in the log, so a difference found later can only stem from the
    // end of the capture.
    const QStringList calls = room->log;
    QSignalSpy screenChanges(&session, &VoiceSession::screenOnChanged);
    if (capture)
        capture->end();
    QCOMPARE(room->log, calls);
    QCOMPARE(screenChanges.size(), 0);
    QCOMPARE(session.state(), VoiceSession::State::Idle);
}

// --- the share audio cleaner --------------------------------------------------------------

void TestScreenShare::cleanerGraphFollowsRoomAndLevels_data()
{
    // The script runs while the share is already out, and graph is what describeGraph must give
    // afterwards. A gain is the voice's level with its sign turned: level 1 gives -1 and level 0.5
    // gives -0.5.
    QTest::addColumn<DisplaySurface>("surface");
    QTest::addColumn<SessionScript>("script");
    QTest::addColumn<QString>("graph");

    const auto nothing = [](VoiceSession &, FakeRoom &) {};
    QTest::newRow("voices at their full level")
        << DisplaySurface::Monitor << SessionScript(nothing) << u"u2:TR_a=-1 u3:TR_b=-1"_s;
    QTest::newRow("level 0.5 gives gain -0.5")
        << DisplaySurface::Monitor << SessionScript([](VoiceSession &session, FakeRoom &) {
               session.setUserVolume(u"u2"_s, 0.5);
           })
        << u"u2:TR_a=-0.5 u3:TR_b=-1"_s;
    // A silenced voice keeps its entry at gain 0, unlike a muted or ended one, whose entry
    // disappears.
    QTest::newRow("level 0 gives gain 0")
        << DisplaySurface::Monitor << SessionScript([](VoiceSession &session, FakeRoom &) {
               session.setUserVolume(u"u3"_s, 0);
           })
        << u"u2:TR_a=-1 u3:TR_b=0"_s;
    // The "screen:" prefix addresses the sound of u2's share, which has a level of its own. The
    // voice of u2 stays at -1.
    QTest::newRow("share sound level is not the voice level")
        << DisplaySurface::Monitor << SessionScript([](VoiceSession &session, FakeRoom &) {
               session.setUserVolume(u"screen:u2"_s, 0.2);
           })
        << u"u2:TR_a=-1 u3:TR_b=-1"_s;
    // Deafening overrides the levels: u2 at 0.5 and u3 at 1 both end up with gain 0.
    QTest::newRow("deafened gives every gain 0")
        << DisplaySurface::Monitor << SessionScript([](VoiceSession &session, FakeRoom &) {
               session.setUserVolume(u"u2"_s, 0.5);
               session.toggleDeafen();
           })
        << u"u2:TR_a=0 u3:TR_b=0"_s;
    // The level of 0.5 must survive the deafening, so u2 comes back at -0.5 and not at -1.
    QTest::newRow("hearing again restores the gains")
        << DisplaySurface::Monitor << SessionScript([](VoiceSession &session, FakeRoom &) {
               session.setUserVolume(u"u2"_s, 0.5);
               session.toggleDeafen();
               session.toggleDeafen();
           })
        << u"u2:TR_a=-0.5 u3:TR_b=-1"_s;
    QTest::newRow("muted voice drops out")
        << DisplaySurface::Monitor << SessionScript([](VoiceSession &, FakeRoom &room) {
               room.setRemoteMuted(u"u3"_s, u"TR_b"_s, true);
           })
        << u"u2:TR_a=-1"_s;
    QTest::newRow("ended voice drops out")
        << DisplaySurface::Monitor << SessionScript([](VoiceSession &, FakeRoom &room) {
               room.unsubscribe(u"u2"_s, u"TR_a"_s);
           })
        << u"u3:TR_b=-1"_s;
    // TR_d is used because the test itself already gives TR_c to u3's share sound.
    QTest::newRow("voice joining later comes in")
        << DisplaySurface::Monitor << SessionScript([](VoiceSession &, FakeRoom &room) {
               room.addRemote(u"u4"_s, u"Can"_s);
               subscribedVoice(room, u"u4"_s, u"TR_d"_s);
           })
        << u"u2:TR_a=-1 u3:TR_b=-1 u4:TR_d=-1"_s;
    // The track arrives without the copy it refuses, then the tiles are rebuilt.
    const auto refusingVoice = [](FakeRoom &room) -> FakeRemoteAudioTrack * {
        room.addRemote(u"u4"_s, u"Can"_s);
        FakeRemotePublication *publication =
            room.publishRemote(u"u4"_s, u"TR_d"_s, TrackKind::Audio, TrackSource::Microphone);
        // Subscribes on the publication itself and not through the room, so that refuseClones is
        // set before localPublicationsChanged makes the session look at the tracks.
        publication->subscribe();
        publication->audio->refuseClones = true;
        room.localPublicationsChanged();
        return publication->audio.get();
    };
    QTest::newRow("voice that cannot be copied is left out")
        << DisplaySurface::Monitor
        << SessionScript([refusingVoice](VoiceSession &, FakeRoom &room) { refusingVoice(room); })
        << u"u2:TR_a=-1 u3:TR_b=-1"_s;
    QTest::newRow("voice not copied is tried again at the next refresh")
        << DisplaySurface::Monitor
        << SessionScript([refusingVoice](VoiceSession &, FakeRoom &room) {
               // The first refresh, inside refusingVoice, fails to copy the voice. With the
               // refusal lifted, the next refresh must add it, which shows that a failed copy is
               // not remembered as final.
               refusingVoice(room)->refuseClones = false;
               room.localPublicationsChanged();
           })
        << u"u2:TR_a=-1 u3:TR_b=-1 u4:TR_d=-1"_s;
    QTest::newRow("tab share has no cleaner")
        << DisplaySurface::Browser << SessionScript(nothing) << u"none"_s;
}

void TestScreenShare::cleanerGraphFollowsRoomAndLevels()
{
    QFETCH(DisplaySurface, surface);
    QFETCH(SessionScript, script);
    QFETCH(QString, graph);
    m_subject->rooms->prepare = [](FakeRoom &room) {
        room.presentOnConnect = {{u"u2"_s, u"Ali"_s}, {u"u3"_s, u"Ece"_s}};
    };
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    // The voices are there before the share starts, so the cleaner has to take in existing tracks
    // as well as later changes.
    subscribedVoice(*room, u"u2"_s, u"TR_a"_s);
    subscribedVoice(*room, u"u3"_s, u"TR_b"_s);
    // Someone else's share sound is never taken out.
    subscribedVoice(*room, u"u3"_s, u"TR_c"_s, TrackSource::ScreenShareAudio);
    VoiceSession &session = *m_subject->session;
    session.toggleScreen(u"high"_s);
    m_subject->displays->last()->pick(true, true, surface);
    QTRY_VERIFY(session.screenOn());

    // Run against a live share: a graph built once at the start would fail the rows that change
    // something.
    script(session, *room);

    QTRY_COMPARE(describeGraph(*room), graph);
}

// Counts the live copies of each voice track, since a copy left behind would not show in the
// graph.
void TestScreenShare::cleanerStopsClonesOfVoicesThatLeave()
{
    m_subject->rooms->prepare = [](FakeRoom &room) {
        room.presentOnConnect = {{u"u2"_s, u"Ali"_s}, {u"u3"_s, u"Ece"_s}};
    };
    FakeRoom *room = m_subject->joinVoiceRoom();
    QVERIFY(room);
    // The counter is held as a shared pointer of its own, so it can still be read after the
    // participant and the track are gone.
    const std::shared_ptr<int> aliClones =
        subscribedVoice(*room, u"u2"_s, u"TR_a"_s)->audio->liveClones;
    const std::shared_ptr<int> eceClones =
        subscribedVoice(*room, u"u3"_s, u"TR_b"_s)->audio->liveClones;
    VoiceSession &session = *m_subject->session;
    session.toggleScreen(u"high"_s);
    m_subject->displays->last()->pick(true, true);
    QTRY_VERIFY(session.screenOn());
    QCOMPARE(*aliClones, 1);
    QCOMPARE(*eceClones, 1);

    room->setRemoteMuted(u"u2"_s, u"TR_a"_s, true);
    // The copy is dropped within the mute itself, without an event-loop turn; the same holds for
    // the removal below.
    QCOMPARE(*aliClones, 0);
    room->removeRemote(u"u3"_s);
    QCOMPARE(*eceClones, 0);

    // Unmuted again, the voice comes back with a fresh copy; stopping the share drops it.
    room->setRemoteMuted(u"u2"_s, u"TR_a"_s, false);
    QCOMPARE(*aliClones, 1);
    session.toggleScreen();
    // The copies go as soon as the stop is asked for, not when the room has answered.
    QCOMPARE(*aliClones, 0);
}

QTEST_MAIN(TestScreenShare)
#include "tst_screenshare.moc"
