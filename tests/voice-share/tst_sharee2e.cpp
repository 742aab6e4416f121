// A screen share through the test media server: our client shares a capture with a known
// picture and sound, and a second participant on the SDK receives both.
#include "../voice-livekit/PulseDevices.h"
#include "../voice/MonitorRecorder.h"
#include "MonitorCapture.h"
#include "PatternCapture.h"
#include "RestCall.h"
#include "ShareWatcher.h"
#include "SystemSoundCapture.h"
#include "ThreadScheduling.h"
#include "cues/ClipPlayers.h"
#include "cues/ToneCues.h"
#include "prefs/VoicePrefs.h"
#include "rest/ApiClient.h"
#include "session/VoiceSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

using namespace zarimok;
using namespace zarimok::test;

namespace {

// The amplitude (0..1) of one frequency in the samples (Goertzel).
double amplitude(const std::vector<float> &samples, double frequency)
{
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / MonitorRecorder::kRate);
    double s1 = 0;
    double s2 = 0;
    for (float x : samples) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can push the power just below zero, where the root would be NaN. A sine of peak 1
    // over N samples comes to about (N/2)², so twice the root divided by N gives back 1.
    const double power = std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2);
    return samples.empty() ? 0 : 2 * std::sqrt(power) / double(samples.size());
}

// One 16-bit sample for each step of the recorder's rate. `level` is the peak as a part of full
// scale: 0.2 peaks at about 6553.
QByteArray sine(double frequency, double level, double seconds)
{
    const int n = int(seconds * MonitorRecorder::kRate);
    QByteArray bytes(n * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<std::int16_t *>(bytes.data());
    for (int i = 0; i < n; ++i)
        out[i] = std::int16_t(32767 * level *
                              std::sin(2 * M_PI * frequency * i / MonitorRecorder::kRate));
    return bytes;
}

// For amplitudes, so a ratio of 10 is 20 dB. The floor turns a ratio of 0 into -180 dB where the
// logarithm would be minus infinity.
double decibels(double ratio)
{
    return 20 * std::log10(std::max(ratio, 1e-9));
}

double rms(const std::vector<float> &samples)
{
    double sum = 0;
    for (float x : samples)
        sum += double(x) * x;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// Keeps the size of the last valid frame; an invalid one leaves it as it was.
class FrameCounter : public QVideoSink
{
public:
    FrameCounter()
    {
        connect(this, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (frame.isValid())
                lastSize = frame.size();
        });
    }
    QSize lastSize;
};

} // namespace

// initTestCase() makes the accounts and the room once, and the tests share them. Each test opens
// its own session and its own watcher, and leaves the room at its end so that the next one starts
// from an empty room.
class ShareEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shareReachesTheOtherParticipantInItsSizeAndColours();
    void playedVoiceLeavesTheShareSoundAtLeast25dBWeaker();
    void shareSoundCarriesNothingThisClientPlays();

private:
    // Joins the room of the test and waits until connected.
    void join(VoiceSession &session);

    QUrl m_origin;
    QString m_roomId;
    // The account of the client under test; m_watcher is the one handed to the Node participant.
    TestAccount m_sharer;
    TestAccount m_watcher;
};

void ShareEndToEnd::initTestCase()
{
    // The variable's value is the reason shown. A skip in initTestCase() skips all the tests of
    // the class.
    if (qEnvironmentVariableIsSet("ZARIMOK_MEDIA_SKIP"))
        QSKIP(qPrintable(QStringLiteral("no media server: ") +
                         qEnvironmentVariable("ZARIMOK_MEDIA_SKIP")));
    if (!qEnvironmentVariableIsSet("ZARIMOK_SERVER_ORIGIN"))
        QSKIP("zarimok-server was not started beside the media server");
    // From here on QStandardPaths gives test locations, so files placed through it stay apart from
    // the user's own.
    QStandardPaths::setTestModeEnabled(true);
    m_origin = QUrl(qEnvironmentVariable("ZARIMOK_SERVER_ORIGIN"));
    m_sharer = registerUser(m_origin, QStringLiteral("paylasan"));
    m_watcher = registerUser(m_origin, QStringLiteral("izleyen"));
    QVERIFY(m_sharer.isValid() && m_watcher.isValid());
    const auto community = callRest(m_origin, "POST", QStringLiteral("/channels"), m_sharer.token,
                                    QJsonObject{{QStringLiteral("name"), QStringLiteral("Ekran")}});
    const QString communityId = community.json[QLatin1String("id")].toString();
    const auto room =
        callRest(m_origin, "POST", QStringLiteral("/channels/%1/sub-channels").arg(communityId),
                 m_sharer.token,
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Sohbet")},
                             {QStringLiteral("kind"), QStringLiteral("VOICE")}});
    m_roomId = room.json[QLatin1String("id")].toString();
    // The community belongs to the sharer's account, so the watcher gets into it with an invite
    // code.
    const auto invite =
        callRest(m_origin, "POST", QStringLiteral("/channels/%1/invites").arg(communityId),
                 m_sharer.token, QJsonObject{});
    callRest(m_origin, "POST",
             QStringLiteral("/invites/%1/join").arg(invite.json[QLatin1String("code")].toString()),
             m_watcher.token, QJsonObject{});
    // The server's reply serves as the message, so a refused room shows why.
    QVERIFY2(!m_roomId.isEmpty(), room.body.constData());
}

void ShareEndToEnd::join(VoiceSession &session)
{
    std::optional<VoiceSession::JoinResult> joined;
    session.join(VoiceSessionInfo{m_roomId, QStringLiteral("Sohbet"), QStringLiteral("Ekran")},
                 [&](const VoiceSession::JoinResult &result) { joined = result; });
    // The wait runs the event loop, which lets the callback arrive. A failed check here returns
    // from this helper alone, so each caller has to ask currentTestFailed() right after it.
    QTRY_VERIFY_WITH_TIMEOUT(joined.has_value(), 20000);
    QVERIFY2(!joined->error, qPrintable(joined->error.value_or(QString())));
}

void ShareEndToEnd::shareReachesTheOtherParticipantInItsSizeAndColours()
{
    // Captured larger than the standard quality sends: the picture is scaled to fit.
    const QSize captured(1920, 1080);
    // Two thirds of the captured size on both sides: the shape is kept, and the centres of the
    // quarters stay at the same relative points.
    const QSize sent(1280, 720);
    ApiClient api(m_origin);
    VoiceSession session(&api, m_sharer.token, defaultMediaRoomFactory(),
                         std::make_shared<PatternCaptureFactory>(captured));
    join(session);
    if (QTest::currentTestFailed())
        return;
    ShareWatcher watcher;
    QVERIFY(watcher.start(m_origin, m_watcher, m_roomId, m_sharer.userId, {PatternCapture::kTone}));
    // The watcher is in the room before the share begins, so it sees the share arrive.
    QTRY_VERIFY_WITH_TIMEOUT(watcher.last().value(QLatin1String("joined")).toBool(), 20000);

    session.toggleScreen(QStringLiteral("standard"));
    QTRY_VERIFY_WITH_TIMEOUT(session.screenOn(), 20000);

    // The other participant sees the picture in its size and colours, and hears its sound.
    const auto arrived = [&] {
        // Picture and sound have to be right in the same report. The tone's peak of 8000 is about
        // 0.24 of full scale, 0.17 as RMS, so a level above 0.05 leaves room for loss but rules
        // out near silence.
        const QJsonObject &line = watcher.last();
        if (!watcher.showsQuarters(sent, {PatternCapture::kQuarters, 4}))
            return false;
        return std::abs(line.value(QLatin1String("soundPitch")).toDouble() -
                        PatternCapture::kTone) < 5 &&
               line.value(QLatin1String("soundLevel")).toDouble() > 0.05;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(arrived(), watcher.describe().constData(), 30000);
    qInfo("received: %s", watcher.describe().constData());
    // The encoder's threads spin while they wait for each other: at realtime priority they
    // can hold every processor of a small machine and never let the awaited one run.
    const QStringList realtime = realtimeThreads();
    // Listed while the share still runs, so that the threads it started are among them.
    QVERIFY2(realtime.isEmpty(),
             qPrintable(QStringLiteral("at realtime priority: ") + realtime.join(u',')));

    // One's own share shows on the stage from the local publication.
    QPointer<VideoFrameSource> ownShare;
    // The own share sits on the local tile that has screen sound. The QPointer turns null if the
    // track is destroyed, which the check below the loop would show.
    for (const ParticipantTile &tile : session.tiles()) {
        if (tile.local && tile.hasScreenAudio)
            ownShare = tile.screenTrack;
    }
    QVERIFY(ownShare);
    FrameCounter view;
    ownShare->attach(&view);
    // The local view shows the picture as captured, not scaled down as the watcher gets it.
    QTRY_COMPARE_WITH_TIMEOUT(view.lastSize, captured, 5000);
    // `view` is declared after the session and so is destroyed before it; it is detached while
    // both still live.
    ownShare->detach(&view);

    // A toggle while the share is on ends it, though it names another quality.
    session.toggleScreen(QStringLiteral("high"));
    QTRY_VERIFY_WITH_TIMEOUT(!session.screenOn(), 10000);
    session.leave();
    QTRY_COMPARE(session.state(), VoiceSession::State::Idle);
}

// The sink `ear` is both this client's speaker and, through the capture device made from it, the
// system sound being shared. The capture therefore holds the remote voice that has to come out and
// a second tone that has to stay, and both are measured on the speaker and in the published share.
void ShareEndToEnd::playedVoiceLeavesTheShareSoundAtLeast25dBWeaker()
{
    if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP"))
        QSKIP(qPrintable(QStringLiteral("no sound server: ") +
                         qEnvironmentVariable("ZARIMOK_PULSE_SKIP")));
    constexpr double kVoice = 440;
    constexpr double kOther = 660;
    const QString ear = QStringLiteral("sharer_ear");
    const QString systemSound = QStringLiteral("sharer_system_sound");
    QVERIFY(addSink(ear) >= 0);
    QVERIFY(addMicrophone(systemSound, ear) >= 0);
    VoicePrefsPatch devices;
    devices.speakerId = ear;
    devices.volumes = QJsonObject{};
    saveVoicePrefs(devices);
    // MonitorCapture looks for its input once, at its start, and fails if it is not listed, so the
    // new devices have to be known first.
    QTRY_VERIFY_WITH_TIMEOUT(devicesKnown(ear, systemSound), 10000);

    ApiClient api(m_origin);
    VoiceSession session(&api, m_sharer.token, defaultMediaRoomFactory(),
                         std::make_shared<MonitorCaptureFactory>(systemSound));
    join(session);
    if (QTest::currentTestFailed())
        return;
    // The other participant speaks; this client plays the voice on its speaker.
    ShareWatcher watcher;
    // The order of the tones sets the order of toneLevels in the reports: 0 is the voice, 1 the
    // other sound. The last argument makes the watcher speak the first of them.
    QVERIFY(
        watcher.start(m_origin, m_watcher, m_roomId, m_sharer.userId, {kVoice, kOther}, kVoice));
    MonitorRecorder heard(ear);
    QVERIFY(heard.started());
    const auto recentlyHeard = [&heard] {
        // The last half second, or all there is while less has been recorded. It holds 220 whole
        // cycles of 440 Hz and 330 of 660 Hz, so neither tone blurs into the reading of the other.
        return heard.samples(std::max<qsizetype>(0, heard.frames() - MonitorRecorder::kRate / 2));
    };
    // The voice has to be on the speaker before the share starts, or there would be nothing to
    // take out.
    QTRY_VERIFY_WITH_TIMEOUT(amplitude(recentlyHeard(), kVoice) > 0.05, 20000);
    // Other sound of the system plays beside it.
    SinkPlayer other(ear, sine(kOther, 0.2, 120));
    // Half of the 0.2 it is played at. Its 120 seconds outlast the waits from here on, whose
    // limits add up to 55.
    QTRY_VERIFY_WITH_TIMEOUT(amplitude(recentlyHeard(), kOther) > 0.1, 5000);

    session.toggleScreen(QStringLiteral("high"));
    QTRY_VERIFY_WITH_TIMEOUT(session.screenOn(), 20000);

    // What went in (the speaker's sound) against what came out (the published share sound).
    QByteArray measured;
    const auto cleaned = [&] {
        const std::vector<float> in = recentlyHeard();
        const QJsonArray out = watcher.last().value(QLatin1String("toneLevels")).toArray();
        // Until a report has both levels and hears the other tone, there is nothing to divide by.
        if (out.size() != 2 || out[1].toDouble() <= 0)
            return false;
        const double voiceIn = amplitude(in, kVoice);
        const double otherIn = amplitude(in, kOther);
        // Each voice is set against the other tone on its own side, so a gain on the whole share
        // cancels out. A voice of 0.1 beside 0.2 on the speaker is 0.5; 0.002 beside 0.2 in the
        // share is 0.01; the voice is 50 times, or 34 dB, weaker.
        const double attenuation =
            decibels((voiceIn / otherIn) / (out[0].toDouble() / out[1].toDouble()));
        // The ratio above cannot show a change of the overall level, so the other tone is also
        // compared directly: 1.5 dB allows a factor from 0.84 to 1.19.
        const double otherChange = decibels(out[1].toDouble() / otherIn);
        measured = QStringLiteral("voice %1 dB weaker, other sound changed by %2 dB: %3")
                       .arg(attenuation, 0, 'f', 1)
                       .arg(otherChange, 0, 'f', 1)
                       .arg(QString::fromUtf8(watcher.describe()))
                       .toUtf8();
        return attenuation >= 25 && std::abs(otherChange) < 1.5;
    };
    // Each try of cleaned() rewrites `measured`, and the message is read after the wait, so a
    // timeout reports the last figures.
    QTRY_VERIFY2_WITH_TIMEOUT(cleaned(), measured.constData(), 30000);
    qInfo("%s", measured.constData());

    session.leave();
    QTRY_COMPARE(session.state(), VoiceSession::State::Idle);
}

// The whole screen's sound as the desktop captures record it, while this client plays a
// remote voice, the other participant's own share sound, its cues and a meme clip, and
// another program plays what the user means to share.
void ShareEndToEnd::shareSoundCarriesNothingThisClientPlays()
{
    if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP"))
        QSKIP(qPrintable(QStringLiteral("no sound server: ") +
                         qEnvironmentVariable("ZARIMOK_PULSE_SKIP")));
    constexpr double kVoice = 440;
    constexpr double kTheirShare = 880;
    constexpr double kCue = 620; // the microphone-on cue
    constexpr double kShared = 1500;
    // Has to name the default output: this client plays there and the capture records it, while
    // the recorder and the other program are given it by name.
    const QString output = qEnvironmentVariable("ZARIMOK_PULSE_SINK");
    VoicePrefsPatch devices;
    devices.speakerId = QString(); // the default output, which the capture records
    devices.volumes = QJsonObject{};
    saveVoicePrefs(devices);

    ApiClient api(m_origin);
    VoiceSession session(&api, m_sharer.token, defaultMediaRoomFactory(),
                         std::make_shared<SystemSoundCaptureFactory>());
    join(session);
    if (QTest::currentTestFailed())
        return;
    // The other participant speaks and shares sound of its own, as a second sharer would.
    ShareWatcher watcher;
    // The order gives the indexes of toneLevels: voice 0, their share 1, cue 2, shared sound 3.
    // The last two arguments make the watcher publish the first two tones.
    QVERIFY(watcher.start(m_origin, m_watcher, m_roomId, m_sharer.userId,
                          {kVoice, kTheirShare, kCue, kShared}, kVoice, kTheirShare));
    MonitorRecorder heard(output);
    QVERIFY(heard.started());
    const auto recentlyHeard = [&heard] {
        return heard.samples(std::max<qsizetype>(0, heard.frames() - MonitorRecorder::kRate / 2));
    };
    QTRY_VERIFY_WITH_TIMEOUT(amplitude(recentlyHeard(), kVoice) > 0.05 &&
                                 amplitude(recentlyHeard(), kTheirShare) > 0.05,
                             20000);
    // Cues and a meme clip sound over and over beside them.
    QTimer cues;
    // Short enough that at least three cues begin in each half-second window.
    cues.setInterval(150);
    connect(&cues, &QTimer::timeout, [] { playMicCue(true); });
    cues.start();
    QTimer clips;
    clips.setInterval(4000);
    connect(&clips, &QTimer::timeout, [] { playMemeClip(QStringLiteral("saat2")); });
    // Played once by hand, since the timer first fires after 4 seconds.
    playMemeClip(QStringLiteral("saat2"));
    clips.start();
    // What the user shares: another program's sound.
    auto shared = std::make_unique<SinkPlayer>(output, sine(kShared, 0.2, 120));
    // The cue is asked for far less than the steady tone, as a short sound averages low over the
    // window. The timers fire only while an event loop runs, which these waits provide.
    QTRY_VERIFY_WITH_TIMEOUT(amplitude(recentlyHeard(), kCue) > 0.005 &&
                                 amplitude(recentlyHeard(), kShared) > 0.1,
                             5000);

    session.toggleScreen(QStringLiteral("high"));
    QTRY_VERIFY_WITH_TIMEOUT(session.screenOn(), 20000);

    // Each played sound against the shared one, on the speaker and in the published share.
    QByteArray measured;
    const auto onlyShared = [&] {
        const std::vector<float> in = recentlyHeard();
        const QJsonArray out = watcher.last().value(QLatin1String("toneLevels")).toArray();
        if (out.size() != 4 || out[3].toDouble() <= 0)
            return false;
        const double sharedIn = amplitude(in, kShared);
        const double sharedChange = decibels(out[3].toDouble() / sharedIn);
        measured =
            QStringLiteral("shared sound changed by %1 dB").arg(sharedChange, 0, 'f', 1).toUtf8();
        bool down = std::abs(sharedChange) < 1.5;
        // In the order the tones were given to the watcher, so that `i` is also the index into its
        // report.
        const std::pair<const char *, double> played[] = {
            {"voice", kVoice}, {"their share", kTheirShare}, {"cue", kCue}};
        for (qsizetype i = 0; i < 3; ++i) {
            const double attenuation = decibels((amplitude(in, played[i].second) / sharedIn) /
                                                (out[i].toDouble() / out[3].toDouble()));
            measured += QStringLiteral("; %1 %2 dB down")
                            .arg(QLatin1String(played[i].first))
                            .arg(attenuation, 0, 'f', 1)
                            .toUtf8();
            // The loop goes on after a miss, so the message carries the figures of all three
            // sounds.
            down = down && attenuation >= 25;
        }
        return down;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(onlyShared(),
                              QByteArray(measured + ": " + watcher.describe()).constData(), 30000);
    qInfo("%s", measured.constData());

    // The shared program stops: all that still plays is this client's, the clip included.
    shared.reset();
    // Measures all sound and not single tones, which takes in the clip as well: it has no tone
    // among those watched.
    const auto silent = [&] {
        const double in = rms(recentlyHeard());
        // The default of -1 tells a report without a level from true silence, which is 0 and
        // passes.
        const double out = watcher.last().value(QLatin1String("soundLevel")).toDouble(-1);
        // A full-scale sine has an RMS of 1/√2, so the factor √2 makes it read 0 dBFS; an RMS of
        // 0.02 reads about -31.
        measured = QStringLiteral("everything played %1 dB down (played at %2 dBFS)")
                       .arg(decibels(out / in), 0, 'f', 1)
                       .arg(decibels(in * std::sqrt(2.0)), 0, 'f', 1)
                       .toUtf8();
        // The speaker has to be clearly sounding, or silence on both sides could pass. At an RMS
        // of 0.02 the share may hold at most about 0.0011.
        return in > 0.02 && out >= 0 && decibels(out / in) <= -25;
    };
    // The first tries can still find the stopped program's tone in the window or in the last
    // report; trying again waits until it has passed out of both.
    QTRY_VERIFY2_WITH_TIMEOUT(silent(),
                              QByteArray(measured + ": " + watcher.describe()).constData(), 30000);
    qInfo("%s", measured.constData());

    // Stopped first, so that no new cue or clip begins while the session is being left.
    cues.stop();
    clips.stop();
    session.leave();
    QTRY_COMPARE(session.state(), VoiceSession::State::Idle);
}

// Sets up an application object, which the timers, the child process and the queued signals need
// for their event loop.
QTEST_MAIN(ShareEndToEnd)
#include "tst_sharee2e.moc"
