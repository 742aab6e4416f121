// Prints, through the test media server on loopback addresses of a private network
// namespace and real PulseAudio devices:
//  - mouth to ear: a click's onset in one client's capture to its onset in the other
//    client's mix, median of several clicks;
//  - the CPU one client uses in a room where five others speak, against the same client
//    in the same room while nobody speaks (the run's reference).
// The five speakers are copies of this program started with --speak.
#include "BenchFigures.h"
#include "livekit/LiveKitMediaRoom.h"
#include "livekit/MicCapture.h"
#include "livekit/PlaybackMix.h"
#include "livekit/VoiceAudio.h"

#include <QCoreApplication>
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

int pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return process.exitCode() == 0 ? process.readAllStandardOutput().trimmed().toInt() : -1;
}

// A microphone `name` that hears what plays on the sink `name`_talk, and a speaker `name`_ear.
void addDevices(const QString &name)
{
    pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
           QStringLiteral("sink_name=%1_talk").arg(name), QStringLiteral("rate=48000"),
           QStringLiteral("channels=1")});
    pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
           QStringLiteral("source_name=%1_mic").arg(name),
           QStringLiteral("master=%1_talk.monitor").arg(name), QStringLiteral("channels=1")});
    pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
           QStringLiteral("sink_name=%1_ear").arg(name), QStringLiteral("rate=48000"),
           QStringLiteral("channels=1")});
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
    const int period = 48000 * 7 / 10;
    QByteArray bytes(count * period * 2, 0);
    auto *out = reinterpret_cast<int16_t *>(bytes.data());
    for (int c = 0; c < count; ++c) {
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

bool waitFor(const std::function<bool()> &condition, int ms)
{
    const int64_t end = nowNs() + int64_t(ms) * 1000000;
    while (!condition()) {
        if (nowNs() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

std::shared_ptr<LiveKitMediaRoom> join(const QString &identity, const QString &devices, bool speak)
{
    LiveKitMediaRoomFactory factory;
    QString error;
    auto room =
        std::static_pointer_cast<LiveKitMediaRoom>(factory.createRoom(RoomOptions{}, &error));
    if (!room)
        return nullptr;
    bool done = false;
    bool ok = false;
    room->connect(qEnvironmentVariable("ZARIMOK_MEDIA_URL"), grant(identity), room.get(),
                  [&](const MediaOutcome &o) {
                      done = true;
                      ok = o.ok;
                  });
    if (!waitFor([&] { return done; }, 20000) || !ok)
        return nullptr;
    room->switchActiveDevice(MediaDeviceKind::AudioOutput, devices + QStringLiteral("_ear"),
                             room.get(), {});
    room->startAudio(room.get(), {});
    if (speak) {
        bool published = false;
        room->setMicrophoneEnabled(true, CaptureOptions{devices + QStringLiteral("_mic"), 1, {}},
                                   [&](const MediaOutcome &) { published = true; });
        waitFor([&] { return published; }, 10000);
    }
    return room;
}

int subscribedAudio(const LiveKitMediaRoom &room)
{
    int n = 0;
    for (RemoteParticipant *p : room.remoteParticipants()) {
        for (RemoteTrackPublication *publication : p->remoteTrackPublications())
            n += publication->audioTrack() ? 1 : 0;
    }
    return n;
}

double cpuPercentOver(int ms)
{
    const double start = cpuSeconds();
    const int64_t t0 = nowNs();
    waitFor([] { return false; }, ms);
    return 100.0 * (cpuSeconds() - start) / (double(nowNs() - t0) / 1e9);
}

int speak(const QString &name)
{
    addDevices(name);
    auto room = join(name, name, true);
    if (!room)
        return 1;
    auto voice =
        play(name + QStringLiteral("_talk"), tone(200 + 50 * name.back().digitValue(), 60));
    waitFor([] { return false; }, 40000);
    return 0;
}

void mouthToEar()
{
    addDevices(QStringLiteral("mouth"));
    addDevices(QStringLiteral("ear"));
    auto speaker = join(QStringLiteral("mouth"), QStringLiteral("mouth"), true);
    auto listener = join(QStringLiteral("ear"), QStringLiteral("ear"), false);
    if (!speaker || !listener || !waitFor([&] { return subscribedAudio(*listener) == 1; }, 15000)) {
        std::printf("mouth to ear: not measured, the clients did not join\n");
        return;
    }
    std::mutex lock;
    std::vector<int64_t> spoken;
    std::vector<int64_t> heard;
    std::atomic<bool> speaking{false};
    std::atomic<bool> hearing{false};
    constexpr int kOnset = 3000;
    QMetaObject::invokeMethod(
        speaker->audio()->capture(),
        [&] {
            speaker->audio()->capture()->frameTaken = [&](const int16_t *frame, int64_t readNs,
                                                          int64_t) {
                // The processing may shape the click; its first loud sample still marks it.
                for (int i = 0; i < kFrameSamples; ++i) {
                    const bool loud = std::abs(frame[i]) > kOnset;
                    if (loud && !speaking.exchange(true)) {
                        std::lock_guard guard(lock);
                        spoken.push_back(readNs + int64_t(i) * 1000000000 / 48000);
                    }
                }
                if (std::all_of(frame, frame + kFrameSamples,
                                [](int16_t s) { return std::abs(s) < 300; }))
                    speaking = false;
            };
        },
        Qt::BlockingQueuedConnection);
    listener->audio()->mix().tap = [&](const int16_t *samples, size_t count) {
        const int64_t t = nowNs();
        for (size_t i = 0; i < count; ++i) {
            if (std::abs(samples[i]) > kOnset / 5 && !hearing.exchange(true)) {
                std::lock_guard guard(lock);
                heard.push_back(t + int64_t(i) * 1000000000 / 48000);
            }
        }
        if (std::all_of(samples, samples + count, [](int16_t s) { return std::abs(s) < 150; }))
            hearing = false;
    };
    auto clickTrack = play(QStringLiteral("mouth_talk"), clicks(12));
    waitFor([] { return false; }, 9000);
    listener->audio()->mix().tap = nullptr;
    std::vector<double> delays;
    {
        std::lock_guard guard(lock);
        for (int64_t s : spoken) {
            auto it = std::lower_bound(heard.begin(), heard.end(), s);
            if (it != heard.end() && *it - s < 500000000)
                delays.push_back(double(*it - s) / 1e6);
        }
    }
    std::sort(delays.begin(), delays.end());
    if (delays.empty())
        std::printf("mouth to ear: no click came through (%zu spoken)\n", spoken.size());
    else
        std::printf(
            "mouth to ear through the media server: %zu clicks, median %.1f ms, min %.1f ms, max "
            "%.1f ms "
            "(capture read to the listener's mix; the mix queue and sink buffer come on top)\n",
            delays.size(), delays[delays.size() / 2], delays.front(), delays.back());
}

void cpuWithFiveSpeakers(const char *self)
{
    addDevices(QStringLiteral("cpu"));
    auto listener = join(QStringLiteral("cpu"), QStringLiteral("cpu"), false);
    if (!listener) {
        std::printf("cpu: not measured, the client did not join\n");
        return;
    }
    const double idle = cpuPercentOver(5000);
    std::vector<std::unique_ptr<QProcess>> speakers;
    for (int i = 1; i <= 5; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QString::fromLocal8Bit(self),
                 {QStringLiteral("--speak"), QStringLiteral("speaker%1").arg(i)});
        speakers.push_back(std::move(p));
    }
    if (!waitFor([&] { return subscribedAudio(*listener) == 5; }, 40000)) {
        std::printf("cpu: only %d of 5 speakers arrived\n", subscribedAudio(*listener));
    }
    waitFor([] { return false; }, 2000);
    const double busy = cpuPercentOver(10000);
    std::printf(
        "cpu of one client: %.1f %% of a core with five speakers, %.1f %% in the same room alone "
        "(ratio %.1f x)\n",
        busy, idle, busy / std::max(idle, 0.1));
    for (auto &p : speakers) {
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
    cpuWithFiveSpeakers(argv[0]);
    return 0;
}
