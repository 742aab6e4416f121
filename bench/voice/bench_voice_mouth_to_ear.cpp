// Prints, through the test media server on loopback addresses of a private network
// namespace and real PulseAudio devices:
//  - mouth to ear: a click's onset as the speaking client's microphone captured it to the
//    moment the listening client's speaker plays it (its mix plus what the sink holds
//    ahead of it), p50 and p99, with where the time goes; beside it, the same clicks
//    between two plain SDK clients in the same run (sdk-mouth-to-ear.js), and the
//    difference, which is our clients' own share;
//  - the CPU one client uses in a call of 2 and of 5 (it speaks and hears everyone),
//    beside a plain SDK client doing the same work in the same call.
// The other speakers are copies of this program started with --speak.
#include "BenchFigures.h"
#include "ThreadCpu.h"
#include "livekit/LiveKitMediaRoom.h"
#include "livekit/MicCapture.h"
#include "livekit/PlaybackMix.h"
#include "livekit/SpeakerOutput.h"
#include "livekit/VoiceAudio.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace zarimok;
using namespace zarimok::livekit;

using namespace zarimok::bench;

namespace {

// JWT segments use the URL-safe alphabet without the '=' padding; with plain base64 a '+', '/' or
// '=' would not belong in a token.
QByteArray base64url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A grant for the room "bench", signed with the media server's key and secret.
QString grant(const QString &identity)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject claims{
        {QStringLiteral("iss"), qEnvironmentVariable("ZARIMOK_MEDIA_KEY")},
        {QStringLiteral("sub"), identity},
        {QStringLiteral("name"), identity},
        {QStringLiteral("nbf"), now - 10},
        {QStringLiteral("exp"), now + 3600},
        {QStringLiteral("video"), QJsonObject{{QStringLiteral("roomJoin"), true},
                                              {QStringLiteral("room"), QStringLiteral("bench")}}}};
    const QByteArray head = base64url(QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})"));
    const QByteArray body = base64url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signature = QMessageAuthenticationCode::hash(
        head + '.' + body, qgetenv("ZARIMOK_MEDIA_SECRET"), QCryptographicHash::Sha256);
    return QString::fromLatin1(head + '.' + body + '.' + base64url(signature));
}

// Runs pactl; answers the number it prints (a module's index), or -1 when it failed.
int pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return process.exitCode() == 0 ? process.readAllStandardOutput().trimmed().toInt() : -1;
}

// A microphone `name`_mic that hears what plays on the sink `name`_talk, and a speaker
// `name`_ear. Answers the device that could not be made, or nothing.
QString addDevices(const QString &name)
{
    if (pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=%1_talk").arg(name), QStringLiteral("rate=48000"),
               QStringLiteral("channels=1")}) < 0)
        return name + QStringLiteral("_talk");
    if (pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
               QStringLiteral("source_name=%1_mic").arg(name),
               QStringLiteral("master=%1_talk.monitor").arg(name), QStringLiteral("channels=1")}) <
        0)
        return name + QStringLiteral("_mic");
    if (pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=%1_ear").arg(name), QStringLiteral("rate=48000"),
               QStringLiteral("channels=1")}) < 0)
        return name + QStringLiteral("_ear");
    return {};
}

// Plays s16le mono samples on a sink through pacat.
std::unique_ptr<QProcess> play(const QString &sink, const QByteArray &samples)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("pacat"),
                   {QStringLiteral("--playback"), QStringLiteral("--device=") + sink,
                    QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                    QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                    QStringLiteral("--latency-msec=10")});
    process->waitForStarted(5000);
    process->write(samples);
    return process;
}

// Clicks: 20 ms bursts every 700 ms, silence between (shorter ones vanish in DTX).
QByteArray clicks(int count)
{
    // 33600 samples, 700 ms, with two bytes each: 12 clicks fill 806400 bytes, or 8.4 s.
    const int period = 48000 * 7 / 10;
    QByteArray bytes(count * period * 2, 0);
    auto *out = reinterpret_cast<int16_t *>(bytes.data());
    for (int c = 0; c < count; ++c) {
        // 960 samples at 48 kHz are 20 ms, which is 20 whole cycles of 1 kHz. The offset of 4800
        // puts 100 ms of silence before each burst, the first one included.
        for (int i = 0; i < 960; ++i)
            out[c * period + 4800 + i] = int16_t(16000 * std::sin(2 * M_PI * 1000 * i / 48000.0));
    }
    return bytes;
}

QByteArray tone(double frequency, double seconds)
{
    const int n = int(seconds * 48000);
    QByteArray bytes(n * 2, 0);
    auto *out = reinterpret_cast<int16_t *>(bytes.data());
    for (int i = 0; i < n; ++i)
        out[i] = int16_t(8000 * std::sin(2 * M_PI * frequency * i / 48000.0));
    return bytes;
}

// Polls the condition while Qt events keep running, so callbacks delivered through the event loop
// can make it true. It is tested before the deadline, so a condition that already holds succeeds
// even with 0 ms. Callers pass one that is always false to get a plain timed wait with a live
// event loop.
bool waitFor(const std::function<bool()> &condition, int ms)
{
    const int64_t end = nowNs() + int64_t(ms) * 1000000;
    while (!condition()) {
        if (nowNs() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Keeps the poll from spinning, which would count towards the CPU figure taken in
        // cpuPercentOver.
        QThread::msleep(5);
    }
    return true;
}

// Lets the event loop run for `ms` as the program's own loop would: woken only by what
// the client does, so that the client's cost is measured without a polling loop's.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Joins the room "bench" as `identity` on the devices `devices`_mic and _ear; a failure
// is printed with `what` in front and answers null.
std::shared_ptr<LiveKitMediaRoom> join(const QString &identity, const QString &devices, bool speak,
                                       const char *what = "mouth to ear")
{
    if (const QString missing = addDevices(devices); !missing.isEmpty()) {
        std::printf("%s: not measured, the sound device %s could not be made\n", what,
                    qPrintable(missing));
        return nullptr;
    }
    LiveKitMediaRoomFactory factory;
    QString error;
    auto room =
        std::static_pointer_cast<LiveKitMediaRoom>(factory.createRoom(RoomOptions{}, &error));
    if (!room) {
        std::printf("%s: not measured, %s has no SDK (%s)\n", what, qPrintable(identity),
                    qPrintable(error));
        return nullptr;
    }
    bool done = false;
    MediaOutcome outcome;
    room->connect(qEnvironmentVariable("ZARIMOK_MEDIA_URL"), grant(identity), room.get(),
                  [&](const MediaOutcome &o) {
                      done = true;
                      outcome = o;
                  });
    if (!waitFor([&] { return done; }, 20000) || !outcome.ok) {
        std::printf("%s: not measured, %s did not join (%s)\n", what, qPrintable(identity),
                    done ? qPrintable(outcome.message) : "no answer in 20 s");
        return nullptr;
    }
    room->switchActiveDevice(MediaDeviceKind::AudioOutput, devices + QStringLiteral("_ear"),
                             room.get(), {});
    room->startAudio(room.get(), {});
    if (speak) {
        bool published = false;
        room->setMicrophoneEnabled(true, CaptureOptions{devices + QStringLiteral("_mic"), 1, {}},
                                   [&](const MediaOutcome &) { published = true; });
        if (!waitFor([&] { return published; }, 10000)) {
            std::printf("%s: not measured, %s could not publish its microphone\n", what,
                        qPrintable(identity));
            return nullptr;
        }
    }
    return room;
}

std::vector<RemoteAudioTrack *> subscribedAudioTracks(const LiveKitMediaRoom &room)
{
    std::vector<RemoteAudioTrack *> tracks;
    for (RemoteParticipant *p : room.remoteParticipants()) {
        for (RemoteTrackPublication *publication : p->remoteTrackPublications()) {
            if (RemoteAudioTrack *track = publication->audioTrack())
                tracks.push_back(track);
        }
    }
    return tracks;
}

int subscribedAudio(const LiveKitMediaRoom &room)
{
    return int(subscribedAudioTracks(room).size());
}

// Plays every subscribed track into the room's mix, as the program's voice view does.
std::vector<std::unique_ptr<PlaybackSink>> playAll(const LiveKitMediaRoom &room)
{
    std::vector<std::unique_ptr<PlaybackSink>> sinks;
    for (RemoteAudioTrack *track : subscribedAudioTracks(room)) {
        sinks.push_back(track->attach());
        sinks.back()->start(nullptr, {});
    }
    return sinks;
}

// Runs the plain SDK client script with `arguments` in the same network namespace and
// media server; answers the lines it printed.
QString runSdkClient(const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(ZARIMOK_NODE),
                  QStringList{QStringLiteral(ZARIMOK_SDK_REFERENCE)} + arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(3000);
        return QStringLiteral("not measured, the plain SDK client did not finish");
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return out.isEmpty() ? QStringLiteral("not measured, the plain SDK client printed nothing")
                         : out;
}

struct CallCost
{
    double percent = 0;
    CpuSplit split;
};

CallCost cpuPercentOver(int ms)
{
    const double start = cpuSeconds();
    const ThreadTimes before = ThreadTimes::now();
    const int64_t t0 = nowNs();
    runFor(ms);
    const double seconds = double(nowNs() - t0) / 1e9;
    return {100.0 * (cpuSeconds() - start) / seconds,
            CpuSplit::between(before, ThreadTimes::now(), seconds)};
}

int speak(const QString &name)
{
    auto room = join(name, name, true, "speaker");
    if (!room)
        return 1;
    auto voice =
        play(name + QStringLiteral("_talk"), tone(200 + 50 * name.back().digitValue(), 60));
    // It hears the others too, as everyone in a call does.
    std::vector<std::unique_ptr<PlaybackSink>> sinks;
    const int64_t end = nowNs() + 40 * int64_t(1000000000);
    while (nowNs() < end) {
        if (int(sinks.size()) < subscribedAudio(*room))
            sinks = playAll(*room);
        runFor(500);
    }
    return 0;
}

// When the listener's speaker will play the sample at `index` of the block the mix is
// rendering now: after what the sink already holds.
int64_t playsAtNs(SpeakerOutput *speaker, size_t index)
{
    const QAudioFormat format = speaker->format();
    const int64_t held =
        format.isValid() ? int64_t(format.durationForBytes(int(speaker->bufferedBytes()))) * 1000
                         : 0;
    return nowNs() + held + int64_t(index) * 1000000000 / kVoiceSampleRate;
}

void printFigures(const char *what, const std::vector<double> &ms)
{
    std::printf("  %s: p50 %.1f ms, p99 %.1f ms\n", what, percentile(ms, 0.5),
                percentile(ms, 0.99));
}

void mouthToEar()
{
    // The reference first, on a quiet machine as ours will have.
    const QString reference = runSdkClient({}, 60000);
    auto speaker = join(QStringLiteral("mouth"), QStringLiteral("mouth"), true);
    auto listener = speaker ? join(QStringLiteral("ear"), QStringLiteral("ear"), false) : nullptr;
    if (!speaker || !listener)
        return;
    if (!waitFor([&] { return subscribedAudio(*listener) == 1; }, 15000)) {
        std::printf("mouth to ear: not measured, the listener never received the speaker's "
                    "microphone\n");
        return;
    }
    const auto sinks = playAll(*listener);
    std::mutex lock;
    std::vector<int64_t> spoken;
    std::vector<int64_t> heard;
    std::vector<double> captureMs; // device to the SDK's source, per frame
    std::atomic<bool> speaking{false};
    std::atomic<bool> hearing{false};
    constexpr int kOnset = 3000;
    QMetaObject::invokeMethod(
        speaker->audio()->capture(),
        [&] {
            speaker->audio()->capture()->frameTaken = [&](const int16_t *frame, int64_t capturedNs,
                                                          int64_t handedNs) {
                std::lock_guard guard(lock);
                captureMs.push_back(double(handedNs - capturedNs) / 1e6);
                // The processing may shape the click; its first loud sample still marks it.
                for (int i = 0; i < kFrameSamples; ++i) {
                    const bool loud = std::abs(frame[i]) > kOnset;
                    if (loud && !speaking.exchange(true))
                        spoken.push_back(capturedNs + int64_t(i) * 1000000000 / 48000);
                }
                if (std::all_of(frame, frame + kFrameSamples,
                                [](int16_t s) { return std::abs(s) < 300; }))
                    speaking = false;
            };
        },
        Qt::BlockingQueuedConnection);
    SpeakerOutput *ear = listener->audio()->speaker();
    QMetaObject::invokeMethod(
        ear,
        [&] {
            listener->audio()->mix().tap = [&](const int16_t *samples, size_t count) {
                for (size_t i = 0; i < count; ++i) {
                    if (std::abs(samples[i]) > kOnset / 5 && !hearing.exchange(true)) {
                        std::lock_guard guard(lock);
                        heard.push_back(playsAtNs(ear, i));
                    }
                }
                if (std::all_of(samples, samples + count,
                                [](int16_t s) { return std::abs(s) < 150; }))
                    hearing = false;
            };
        },
        Qt::BlockingQueuedConnection);
    auto clickTrack = play(QStringLiteral("mouth_talk"), clicks(12));
    runFor(9000);
    QMetaObject::invokeMethod(
        ear, [&] { listener->audio()->mix().tap = nullptr; }, Qt::BlockingQueuedConnection);
    std::vector<double> delays;
    std::lock_guard guard(lock);
    for (int64_t s : spoken) {
        auto it = std::lower_bound(heard.begin(), heard.end(), s);
        if (it != heard.end() && *it - s < 500000000)
            delays.push_back(double(*it - s) / 1e6);
    }
    if (delays.empty()) {
        std::printf("mouth to ear: not measured, no click came through (%zu spoken, %zu heard, "
                    "%d tracks playing)\n",
                    spoken.size(), heard.size(), int(listener->audio()->mix().inputCount()));
        return;
    }
    std::printf("mouth to ear, two clients through the media server: %zu clicks, p50 %.1f ms, "
                "p99 %.1f ms (aim p50 <= 100, p99 <= 150)\n",
                delays.size(), percentile(delays, 0.5), percentile(delays, 0.99));
    printFigures("capture, device to the SDK's source", captureMs);
    // The plain clients' figure comes last; the media server's own hold before it.
    const QStringList lines = reference.split(QLatin1Char('\n'));
    std::printf("  reference, two plain SDK clients, same server and run: %s\n",
                qPrintable(lines.last()));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        std::printf("  %s\n", qPrintable(lines[i]));
    const QString p50 =
        lines.last().section(QStringLiteral("p50 "), 1).section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const double referenceP50 = p50.toDouble(&ok);
    if (ok)
        std::printf("  our clients' own share: %.1f ms at p50 (aim <= 30; both timed from the "
                    "click's onset, a frame's filling included)\n",
                    percentile(delays, 0.5) - referenceP50);
}

// CPU of one client in a call of `size`: it speaks a tone and hears the others, who speak
// too. Beside it, a plain SDK client doing the same in the same call.
void cpuInCall(const char *self, int size)
{
    const QString name = QStringLiteral("cpu%1").arg(size);
    std::vector<std::unique_ptr<QProcess>> others;
    for (int i = 1; i < size; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QString::fromLocal8Bit(self),
                 {QStringLiteral("--speak"), QStringLiteral("c%1speaker%2").arg(size).arg(i)});
        others.push_back(std::move(p));
    }
    auto client = join(name, name, true, "cpu");
    if (client) {
        auto voice = play(name + QStringLiteral("_talk"), tone(440, 30));
        if (!waitFor([&] { return subscribedAudio(*client) == size - 1; }, 40000))
            std::printf("cpu, call of %d: only %d of %d others arrived\n", size,
                        subscribedAudio(*client), size - 1);
        const auto sinks = playAll(*client);
        runFor(2000);
        const CallCost ours = cpuPercentOver(8000);
        client.reset();
        const QString reference =
            runSdkClient({QStringLiteral("--cpu"), QString::number(size - 1)}, 60000);
        std::printf("cpu of one client in a call of %d: %.1f %% of a core (aim <= %d %%); a plain "
                    "SDK client in the same call, with the same codec settings and audio "
                    "processing: %s\n",
                    size, ours.percent, size <= 2 ? 5 : 7, qPrintable(reference));
        std::printf("  of ours: the SDK's threads %.1f %%, the sound server's client loop %.1f %%, "
                    "our audio thread and event loop %.1f %%\n",
                    ours.split.sdk, ours.split.sound, ours.split.ours);
    }
    for (auto &p : others) {
        p->terminate();
        p->waitForFinished(3000);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool speaker = argc >= 3 && qstrcmp(argv[1], "--speak") == 0;
    if (!speaker && !qEnvironmentVariableIsSet("ZARIMOK_MEDIA_URL") &&
        !qEnvironmentVariableIsSet("ZARIMOK_MEDIA_SKIP") &&
        !qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP")) {
        std::vector<char *> args{const_cast<char *>("bash"),
                                 const_cast<char *>(ZARIMOK_MEDIA_AND_SOUND)};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("bash", args.data());
        std::perror("bash");
        return 1;
    }
    // A figure must reach a pipe even when the sound library aborts the process at exit.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    if (speaker)
        return speak(QString::fromLocal8Bit(argv[2]));
    if (qEnvironmentVariableIsSet("ZARIMOK_MEDIA_SKIP") ||
        qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP")) {
        std::printf("mouth to ear and cpu: not measured (%s%s)\n",
                    qgetenv("ZARIMOK_MEDIA_SKIP").constData(),
                    qgetenv("ZARIMOK_PULSE_SKIP").constData());
        return 0;
    }
    mouthToEar();
    cpuInCall(argv[0], 2);
    cpuInCall(argv[0], 5);
    return 0;
}
