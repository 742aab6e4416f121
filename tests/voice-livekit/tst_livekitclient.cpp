// The SDK library through our client, without a media server: it is loaded only when
// the first room is made, its audio processing is wired the right way round, and each
// request's completion reaches the room that asked.
#include "livekit/Apm.h"
#include "livekit/FfiClient.h"
#include "livekit/LiveKitMediaRoom.h"
#include "livekit/PlaybackMix.h"

#include <QFile>
#include <QTest>
#include <cmath>
#include <optional>

using namespace zarimok;
using namespace zarimok::livekit;

namespace {

bool libraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("liblivekit_ffi.so");
}

double energy(const int16_t *frame)
{
    double sum = 0;
    for (int i = 0; i < kFrameSamples; ++i)
        sum += double(frame[i]) * frame[i];
    return sum / kFrameSamples;
}

void fillTone(int16_t *frame, int index, double frequency, double amplitude)
{
    for (int i = 0; i < kFrameSamples; ++i) {
        const double t = double(index * kFrameSamples + i) / kVoiceSampleRate;
        frame[i] = int16_t(amplitude * std::sin(2 * M_PI * frequency * t));
    }
}

} // namespace

class LiveKitClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void libraryIsLoadedOnlyWhenTheFirstRoomIsMade();
    void echoOfWhatWePlayIsTakenOutOfTheMicrophone();
    void eachRoomGetsItsOwnConnectFailure();
};

void LiveKitClientTest::libraryIsLoadedOnlyWhenTheFirstRoomIsMade()
{
    QVERIFY(!libraryMapped());
    QString error;
    LiveKitMediaRoomFactory factory;
    auto room = factory.createRoom(RoomOptions{}, &error);
    QVERIFY2(room, qPrintable(error));
    QVERIFY(libraryMapped());
}

void LiveKitClientTest::echoOfWhatWePlayIsTakenOutOfTheMicrophone()
{
    FfiClient *client = FfiClient::instance(nullptr);
    QVERIFY(client);
    Apm apm(client, true);
    QVERIFY(apm.isValid());
    // The microphone hears exactly what the speaker plays, a little softer: an echo.
    int16_t played[kFrameSamples];
    int16_t captured[kFrameSamples];
    double before = 0;
    double after = 0;
    const int frames = 600;
    for (int n = 0; n < frames; ++n) {
        fillTone(played, n, 523.0, 8000);
        fillTone(captured, n, 523.0, 6000);
        QVERIFY(apm.processPlayback(played));
        const double in = energy(captured);
        QVERIFY(apm.processCapture(captured));
        if (n >= frames - 100) {
            before += in;
            after += energy(captured);
        }
    }
    const double reductionDb = 10 * std::log10(before / std::max(after, 1.0));
    qInfo("echo reduced by %.1f dB after %d ms", reductionDb, frames * 10);
    QVERIFY2(reductionDb > 10, qPrintable(QString::number(reductionDb)));
}

void LiveKitClientTest::eachRoomGetsItsOwnConnectFailure()
{
    LiveKitMediaRoomFactory factory;
    auto first = factory.createRoom(RoomOptions{}, nullptr);
    auto second = factory.createRoom(RoomOptions{}, nullptr);
    QVERIFY(first && second);
    std::optional<MediaOutcome> firstOutcome;
    std::optional<MediaOutcome> secondOutcome;
    int calls = 0;
    // Nothing listens on either port: both fail, each with its own answer.
    first->connect(QStringLiteral("ws://127.0.0.1:1"), QStringLiteral("a.b.c"), [&](const MediaOutcome &o) {
        firstOutcome = o;
        ++calls;
    });
    second->connect(QStringLiteral("ws://127.0.0.1:2"), QStringLiteral("a.b.c"), [&](const MediaOutcome &o) {
        secondOutcome = o;
        ++calls;
    });
    QCOMPARE(calls, 0); // never answered inside the call
    QTRY_VERIFY_WITH_TIMEOUT(firstOutcome && secondOutcome, 30000);
    QVERIFY(!firstOutcome->ok);
    QVERIFY(!secondOutcome->ok);
    QVERIFY2(!firstOutcome->message.isEmpty(), "the SDK's reason reaches the caller");
    QVERIFY(first->localParticipant() == nullptr);
    QTest::qWait(0);
    QCOMPARE(calls, 2);
}

QTEST_GUILESS_MAIN(LiveKitClientTest)
#include "tst_livekitclient.moc"
