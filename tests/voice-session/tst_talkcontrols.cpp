// The session's part in talking: the microphone's gate as the input mode and sensitivity
// set it, the talk key with the user's own speaking ring, and voices silenced for this
// user only.
#include "VoiceSessionFixture.h"
#include "prefs/VoicePrefs.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::Literals::StringLiterals;

// Rows of a QTest table travel through the meta-type system, so the enum is declared to it here,
// at global scope as the macro requires.
Q_DECLARE_METATYPE(zarimok::InputMode)

namespace {

// Gives null while no microphone is published. The cast relies on the fake room publishing fake
// tracks, which is what lets a test read the gate and the muted flag the session has set.
FakeLocalAudioTrack *microphoneOf(FakeRoom &room)
{
    const LocalTrackPublication *publication = room.localParticipant()->microphonePublication();
    return publication ? static_cast<FakeLocalAudioTrack *>(publication->audioTrack()) : nullptr;
}

QString myIdentity(FakeRoom &room)
{
    return room.localParticipant()->identity();
}

} // namespace

// The service is started once and shared, while each test builds its own session, because several
// tests store prefs first and then look at how a new session takes them up.
class TestTalkControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Sends Qt's standard paths to their test locations before the service starts, so that
        // paths asked for from then on are the test ones.
        QStandardPaths::setTestModeEnabled(true);
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
    }
    // Stored prefs outlive a session, and init() runs before each data row too, so one row's mode
    // or silenced voices cannot leak into the next.
    void init() { clearStoredPrefs(); }

    void microphoneOpensWithStoredGate_data()
    {
        QTest::addColumn<InputMode>("mode");
        QTest::addColumn<double>("sensitivity");
        QTest::addColumn<bool>("pushToTalk");
        QTest::addColumn<double>("threshold");
        // The expected thresholds lie on the line -10 - 50 * sensitivity: 0.68 gives -10 - 34 =
        // -44 and 1.0 gives -60, so a higher sensitivity lets quieter sound through.
        QTest::newRow("voice activity at the default")
            << InputMode::VoiceActivity << 0.68 << false << -44.0;
        QTest::newRow("voice activity at its most sensitive")
            << InputMode::VoiceActivity << 1.0 << false << -60.0;
        QTest::newRow("push-to-talk") << InputMode::PushToTalk << 0.68 << true << -44.0;
    }
    void microphoneOpensWithStoredGate()
    {
        QFETCH(InputMode, mode);
        QFETCH(double, sensitivity);
        QFETCH(bool, pushToTalk);
        QFETCH(double, threshold);
        saveVoicePrefs({.micSensitivity = sensitivity, .inputMode = mode});
        SessionUnderTest subject(m_service);
        FakeRoom *room = subject.joinVoiceRoom();
        QVERIFY(room);
        const FakeLocalAudioTrack *mic = microphoneOf(*room);
        QVERIFY(mic);
        QCOMPARE(mic->gate.pushToTalk, pushToTalk);
        // Compared with a tolerance because 0.68 has no exact binary form, so the computed
        // threshold may differ from -44 in its last digits.
        QVERIFY(std::abs(mic->gate.thresholdDbfs - threshold) < 1e-9);
        QVERIFY(!mic->gate.keyHeld);
    }

    void changedModeReachesRunningMicrophone()
    {
        SessionUnderTest subject(m_service);
        FakeRoom *room = subject.joinVoiceRoom();
        QVERIFY(room);
        QVERIFY(!microphoneOf(*room)->gate.pushToTalk);
        saveVoicePrefs({.micSensitivity = 0.05, .inputMode = InputMode::PushToTalk});
        // Storing has to come first, as applyMicPrefs() is handed no values. The microphone keeps
        // running, and 0.05 gives -10 - 2.5 = -12.5.
        subject.session->applyMicPrefs();
        QVERIFY(microphoneOf(*room)->gate.pushToTalk);
        QCOMPARE(microphoneOf(*room)->gate.thresholdDbfs, -12.5);
    }

    // The ring shows the moment the key goes down, before any media server has heard it.
    void heldKeyOpensMicrophoneAndShowsRingAtOnce()
    {
        saveVoicePrefs({.inputMode = InputMode::PushToTalk});
        SessionUnderTest subject(m_service);
        FakeRoom *room = subject.joinVoiceRoom();
        QVERIFY(room);
        // The spy starts after the join so that it counts only what the key press causes.
        QSignalSpy speaking(subject.session.get(), &VoiceSession::speakingChanged);
        subject.session->setTalkKeyHeld(true);
        QVERIFY(microphoneOf(*room)->gate.keyHeld);
        QCOMPARE(speaking.count(), 1);
        QCOMPARE(subject.session->speaking(), QStringList{myIdentity(*room)});
        // The media server's word about the user does not double the ring.
        room->changeSpeakers({myIdentity(*room), u"u2"_s});
        QCOMPARE(subject.session->speaking(), (QStringList{myIdentity(*room), u"u2"_s}));
        // The server's list is emptied while the key is still down, so the empty list at the end
        // is due to the release alone.
        room->changeSpeakers({});
        subject.session->setTalkKeyHeld(false);
        QVERIFY(!microphoneOf(*room)->gate.keyHeld);
        QCOMPARE(subject.session->speaking(), QStringList());
    }

    void mutedUserCannotTalkByHoldingKey()
    {
        saveVoicePrefs({.inputMode = InputMode::PushToTalk});
        SessionUnderTest subject(m_service);
        FakeRoom *room = subject.joinVoiceRoom();
        QVERIFY(room);
        subject.session->toggleMic();
        // The switch completes later, so the key goes down only once the session reports the
        // microphone off.
        QTRY_VERIFY(!subject.session->micOn());
        subject.session->setTalkKeyHeld(true);
        QVERIFY(microphoneOf(*room)->muted);
        QCOMPARE(subject.session->speaking(), QStringList());
        // Switched on while held, the microphone talks at once.
        subject.session->toggleMic();
        QTRY_VERIFY(subject.session->micOn());
        QVERIFY(microphoneOf(*room)->gate.keyHeld);
        QCOMPARE(subject.session->speaking(), QStringList{myIdentity(*room)});
    }

    // Relies on the cleared prefs giving voice activity as the mode; the held key then adds no
    // ring.
    void keyMeansNothingInVoiceActivity()
    {
        SessionUnderTest subject(m_service);
        FakeRoom *room = subject.joinVoiceRoom();
        QVERIFY(room);
        subject.session->setTalkKeyHeld(true);
        QVERIFY(!microphoneOf(*room)->gate.pushToTalk);
        QCOMPARE(subject.session->speaking(), QStringList());
    }

    void silencedForMeIsStoredAndKeptByTheNextSession()
    {
        {
            SessionUnderTest subject(m_service);
            QSignalSpy changed(subject.session.get(), &VoiceSession::mutedForMeChanged);
            subject.session->setMutedForMe(u"u2"_s, true);
            // Silencing the same voice again changes nothing, so the count below stays at one
            // signal.
            subject.session->setMutedForMe(u"u2"_s, true);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(loadVoicePrefs().muted, (QJsonObject{{u"u2"_s, true}}));
        }
        // The first session is gone by now, so the silenced voice can only have come from the
        // stored prefs.
        SessionUnderTest subject(m_service);
        QCOMPARE(subject.session->mutedForMe(), QStringList{u"u2"_s});
        FakeRoom *room = subject.joinVoiceRoom();
        QVERIFY(room);
        room->addRemote(u"u2"_s, u"Ali"_s);
        room->addRemote(u"u3"_s, u"Ayşe"_s);
        room->publishRemote(u"u2"_s, u"TR_u2"_s, TrackKind::Audio, TrackSource::Microphone);
        room->subscribe(u"u2"_s, u"TR_u2"_s);
        room->publishRemote(u"u3"_s, u"TR_u3"_s, TrackKind::Audio, TrackSource::Microphone);
        room->subscribe(u"u3"_s, u"TR_u3"_s);
        QCOMPARE(room->remote(u"u2"_s)->publication(u"TR_u2"_s)->audio->volume, 0.0);
        // The second peer is the control: it shows that silencing goes by identity and leaves
        // other voices at full level.
        QCOMPARE(room->remote(u"u3"_s)->publication(u"TR_u3"_s)->audio->volume, 1.0);
        subject.session->setMutedForMe(u"u2"_s, false);
        QCOMPARE(room->remote(u"u2"_s)->publication(u"TR_u2"_s)->audio->volume, 1.0);
        // Hearing a voice again removes its entry instead of storing false, so the object ends up
        // empty.
        QCOMPARE(loadVoicePrefs().muted, QJsonObject());
    }

private:
    VoiceService m_service;
};

QTEST_GUILESS_MAIN(TestTalkControls)
#include "tst_talkcontrols.moc"
