// The microphone's gate, frame by frame as the capture thread calls it: the threshold the
// sensitivity gives, the 300 ms hold of voice activity, and push-to-talk's key with its
// 200 ms release.
#include "livekit/PlaybackMix.h"
#include "livekit/VoiceGate.h"
#include "media/GateRule.h"

#include <QTest>
#include <cmath>
#include <numbers>
#include <vector>

using namespace zarimok;
using namespace zarimok::livekit;

namespace {

// A 10 ms frame of a 440 Hz tone whose RMS level is `dbfs`.
std::vector<int16_t> tone(double dbfs, int frameIndex = 0)
{
    std::vector<int16_t> frame(kFrameSamples);
    const double peak = std::sqrt(2.0) * std::pow(10.0, dbfs / 20) * 32768;
    for (int i = 0; i < kFrameSamples; ++i) {
        const double t = double(frameIndex * kFrameSamples + i) / kVoiceSampleRate;
        frame[size_t(i)] = int16_t(std::lround(peak * std::sin(2 * std::numbers::pi * 440 * t)));
    }
    return frame;
}

std::vector<int16_t> silence()
{
    return std::vector<int16_t>(kFrameSamples, 0);
}

// How many frames in a row the gate lets through.
int framesOpen(VoiceGate &gate, const std::vector<int16_t> &frame, int limit = 100)
{
    int open = 0;
    while (open < limit && gate.admit(frame.data(), frame.size()))
        ++open;
    return open;
}

GateOptions voiceActivity(double sensitivity)
{
    return {.pushToTalk = false, .thresholdDbfs = gateThresholdDbfs(sensitivity)};
}

} // namespace

class TestVoiceGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thresholdFollowsSensitivity_data()
    {
        QTest::addColumn<double>("sensitivity");
        QTest::addColumn<double>("dbfs");
        QTest::newRow("default") << 0.68 << -44.0;
        QTest::newRow("highest passes whispers") << 1.0 << -60.0;
        QTest::newRow("lowest passes only loud sound") << 0.05 << -12.5;
    }
    void thresholdFollowsSensitivity()
    {
        QFETCH(double, sensitivity);
        QFETCH(double, dbfs);
        QVERIFY(std::abs(gateThresholdDbfs(sensitivity) - dbfs) < 1e-9);
    }

    // A level just above and just below the threshold, with the level measured over 20 ms.
    void voiceActivityOpensOnLevel_data()
    {
        QTest::addColumn<double>("sensitivity");
        QTest::addColumn<double>("dbfs");
        QTest::addColumn<bool>("sent");
        QTest::newRow("-55 dBFS at the default") << 0.68 << -55.0 << false;
        QTest::newRow("-20 dBFS at the default") << 0.68 << -20.0 << true;
        QTest::newRow("-43 dBFS at the default") << 0.68 << -43.0 << true;
        QTest::newRow("-45 dBFS at the default") << 0.68 << -45.0 << false;
        QTest::newRow("-55 dBFS at the highest") << 1.0 << -55.0 << true;
        QTest::newRow("-20 dBFS at the lowest") << 0.05 << -20.0 << false;
    }
    void voiceActivityOpensOnLevel()
    {
        QFETCH(double, sensitivity);
        QFETCH(double, dbfs);
        QFETCH(bool, sent);
        VoiceGate gate;
        gate.configure(voiceActivity(sensitivity));
        bool anySent = false;
        for (int i = 0; i < 50; ++i) {
            const auto frame = tone(dbfs, i);
            anySent = gate.admit(frame.data(), frame.size()) || anySent;
        }
        QCOMPARE(anySent, sent);
        QCOMPARE(gate.isOpen(), sent);
    }

    void voiceActivityHoldsForThreeHundredMs()
    {
        VoiceGate gate;
        gate.configure(voiceActivity(0.68));
        const auto loud = tone(-20);
        QVERIFY(gate.admit(loud.data(), loud.size()));
        // The frame after the loud one still carries it in its 20 ms level, then 300 ms.
        QCOMPARE(framesOpen(gate, silence()), 31);
        QVERIFY(!gate.isOpen());
    }

    void pushToTalkSendsWhileHeldAndTwoHundredMsAfter()
    {
        VoiceGate gate;
        GateOptions options{.pushToTalk = true, .thresholdDbfs = -44, .keyHeld = false};
        gate.configure(options);
        const auto loud = tone(-20);
        QCOMPARE(framesOpen(gate, loud), 0);
        options.keyHeld = true;
        gate.configure(options);
        // Held, even silence goes out: the key is the user's word, not the level.
        QCOMPARE(framesOpen(gate, silence(), 40), 40);
        options.keyHeld = false;
        gate.configure(options);
        QCOMPARE(framesOpen(gate, loud), 20);
        QCOMPARE(framesOpen(gate, loud), 0);
    }

    void switchingToVoiceActivityDropsTheKey()
    {
        VoiceGate gate;
        gate.configure({.pushToTalk = true, .thresholdDbfs = -44, .keyHeld = true});
        QVERIFY(gate.admit(silence().data(), kFrameSamples));
        gate.configure({.pushToTalk = false, .thresholdDbfs = -44, .keyHeld = true});
        // Whatever was still held open runs out; silence does not reopen it.
        QVERIFY(framesOpen(gate, silence()) <= 20);
        QVERIFY(!gate.admit(silence().data(), kFrameSamples));
    }
};

QTEST_GUILESS_MAIN(TestVoiceGate)
#include "tst_voicegate.moc"
