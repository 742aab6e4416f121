// Whether the microphone hears the speaker, told from sound alone: the echo canceller is
// fed only while it does.
#include "livekit/EchoPathWatch.h"

#include <QTest>
#include <cmath>
#include <numbers>
#include <random>

using namespace zarimok;
using namespace zarimok::livekit;

namespace {

constexpr int kFrame = EchoPathWatch::kFrameSamples;
constexpr std::int64_t kFrameNs = 10'000'000;

// What the speaker plays and what the microphone takes, frame by frame, on one clock.
struct Room
{
    std::vector<std::int16_t> played;
    std::vector<std::int16_t> userVoice;
    int delayFrames = 0;
    float echoLevel = 0; // how loud the speaker reaches the microphone

    // Runs frames [from, to): each is played, then the microphone's frame is taken.
    void run(EchoPathWatch &watch, int from, int to) const
    {
        std::vector<std::int16_t> mic(static_cast<std::size_t>(kFrame));
        for (int k = from; k < to; ++k) {
            watch.played(played.data() + std::size_t(k) * kFrame, k * kFrameNs);
            for (int i = 0; i < kFrame; ++i) {
                const std::int64_t echoAt = std::int64_t(k - delayFrames) * kFrame + i;
                const float echo = echoAt >= 0 ? echoLevel * played[std::size_t(echoAt)] : 0.0f;
                const float voice =
                    userVoice.empty() ? 0.0f : userVoice[std::size_t(k) * kFrame + std::size_t(i)];
                mic[std::size_t(i)] = std::int16_t(std::clamp(echo + voice, -32768.0f, 32767.0f));
            }
            watch.captured(mic.data(), k * kFrameNs + kFrameNs / 2);
        }
    }
};

// Speech-like at 48 kHz, never repeating: the pitch wanders, syllables come and go at
// their own pace, with breath noise. Two seeds make two talkers.
std::vector<std::int16_t> speechLike(int count, unsigned seed, double level)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> wander(0.0, 1.0);
    std::uniform_real_distribution<double> syllable(0.08, 0.3);
    std::normal_distribution<double> breath(0.0, 300.0);
    std::vector<std::int16_t> out(static_cast<std::size_t>(count));
    double pitch = std::uniform_real_distribution<double>(100, 220)(random);
    double phase = 0;
    double partialPhase[7];
    for (double &p : partialPhase)
        p = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(random);
    double syllableLeft = 0;
    double syllableLength = 1;
    bool voiced = false;
    for (int n = 0; n < count; ++n) {
        if (syllableLeft <= 0) {
            voiced = !voiced || random() % 4 == 0;
            syllableLength = syllableLeft = syllable(random);
        }
        syllableLeft -= 1.0 / 48000;
        pitch = std::clamp(pitch + 0.02 * wander(random), 90.0, 260.0);
        phase += 2 * std::numbers::pi * pitch / 48000;
        double v = 0;
        for (int k = 1; k <= 6; ++k)
            v += std::sin(k * phase + partialPhase[k]) / k;
        const double envelope =
            voiced ? std::sin(std::numbers::pi * (1 - syllableLeft / syllableLength)) : 0.0;
        out[std::size_t(n)] = std::int16_t(
            std::clamp(level * (6000.0 * envelope * v + breath(random)), -32000.0, 32000.0));
    }
    return out;
}

} // namespace

class TestEchoPathWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void echoPathIsToldFromTheSound_data();
    void echoPathIsToldFromTheSound();
    void echoPathGoesWhenTheSpeakerIsNoLongerHeard();
};

void TestEchoPathWatch::echoPathIsToldFromTheSound_data()
{
    QTest::addColumn<int>("delayFrames");
    QTest::addColumn<float>("echoLevel");
    QTest::addColumn<bool>("userTalks");
    QTest::addColumn<bool>("played");
    QTest::addColumn<bool>("expectEcho");
    QTest::newRow("speaker heard after 60 ms at half level") << 6 << 0.5f << false << true << true;
    QTest::newRow("speaker heard after 250 ms, quietly, while the user talks")
        << 25 << 0.3f << true << true << true;
    QTest::newRow("headphones: the user talks while others are played")
        << 0 << 0.0f << true << true << false;
    QTest::newRow("nothing played, the user talks") << 0 << 0.0f << true << false << false;
}

void TestEchoPathWatch::echoPathIsToldFromTheSound()
{
    QFETCH(int, delayFrames);
    QFETCH(float, echoLevel);
    QFETCH(bool, userTalks);
    QFETCH(bool, played);
    QFETCH(bool, expectEcho);
    constexpr int kFrames = 400; // 4 s
    Room room;
    room.played = speechLike(kFrames * kFrame, 1, played ? 1.0 : 0.0);
    if (userTalks)
        room.userVoice = speechLike(kFrames * kFrame, 2, 1.0); // another talker, as loud
    room.delayFrames = delayFrames;
    room.echoLevel = echoLevel;
    EchoPathWatch watch;
    room.run(watch, 0, kFrames);
    QCOMPARE(watch.echoPath(), expectEcho);
    if (expectEcho) {
        QVERIFY(watch.delayMs().has_value());
        // Microphone frames are taken half a frame after they are played.
        const int expected = delayFrames * 10 + 5;
        QVERIFY2(std::abs(*watch.delayMs() - expected) <= 2,
                 qPrintable(QStringLiteral("%1 ms, not %2").arg(*watch.delayMs()).arg(expected)));
    } else {
        QVERIFY(!watch.delayMs().has_value());
    }
}

void TestEchoPathWatch::echoPathGoesWhenTheSpeakerIsNoLongerHeard()
{
    constexpr int kFrames = 1700; // 17 s
    Room speakers;
    speakers.played = speechLike(kFrames * kFrame, 1, 1.0);
    speakers.userVoice = speechLike(kFrames * kFrame, 2, 1.0);
    speakers.delayFrames = 8;
    speakers.echoLevel = 0.5f;
    EchoPathWatch watch;
    speakers.run(watch, 0, 400);
    QVERIFY(watch.echoPath());
    // Headphones on: the same sound plays on, and the microphone hears only the user.
    Room headphones = speakers;
    headphones.echoLevel = 0;
    headphones.run(watch, 400, 400 + 900);
    QVERIFY2(watch.echoPath(), "held through a pause of 9 s");
    headphones.run(watch, 1300, kFrames);
    QVERIFY(!watch.echoPath());
}

QTEST_APPLESS_MAIN(TestEchoPathWatch)
#include "tst_echopathwatch.moc"
