#include "audio/AudioGraph.h"
#include "audio/AudioOutput.h"
#include "audio/AudioParam.h"

#include <QTest>
#include <cmath>

using namespace zarimok;

namespace {

constexpr int kRate = 48000;

// A constant-level tone through one gain node: start, stop, frequency.
SoundChain tone(double start, double stop, double frequency, double level = 1.0)
{
    SoundChain chain{OscillatorNode(Waveform::Sine), {GainNode()}};
    chain.oscillator.frequency().setValueAtTime(frequency, 0);
    chain.gains.front().gain().setValueAtTime(level, 0);
    chain.oscillator.start(start);
    chain.oscillator.stop(stop);
    return chain;
}

} // namespace

class TestAudioGraph : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Web Audio's automation rules, which the cues are written against.
    void paramFollowsScheduledEvents_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("expected");
        // 0.0001 at 1.0, exponential to 0.1 at 1.01, exponential to 0.0001 at 1.1,
        // then linear to 0.5 at 2.0.
        QTest::newRow("default before the first event") << 0.5 << 1.0;
        QTest::newRow("set value at its time") << 1.0 << 0.0001;
        QTest::newRow("half way up the exponential ramp") << 1.005 << std::sqrt(0.0001 * 0.1);
        QTest::newRow("end of the first ramp") << 1.01 << 0.1;
        QTest::newRow("a tenth into the fall") << 1.019 << 0.1 * std::pow(0.0001 / 0.1, 0.1);
        QTest::newRow("end of the fall") << 1.1 << 0.0001;
        QTest::newRow("after the last event") << 5.0 << 0.0001;
    }
    void paramFollowsScheduledEvents()
    {
        QFETCH(double, time);
        QFETCH(double, expected);
        AudioParam param(1.0);
        // Out of order on purpose: events are kept sorted by time.
        QVERIFY(param.exponentialRampToValueAtTime(0.0001, 1.1));
        param.setValueAtTime(0.0001, 1.0);
        QVERIFY(param.exponentialRampToValueAtTime(0.1, 1.01));
        QVERIFY2(std::fabs(param.valueAt(time) - expected) < 1e-12 * std::max(1.0, expected),
                 QByteArray::number(param.valueAt(time), 'g', 17));
    }

    void exponentialRampRefusesZeroAndHoldsAcrossSigns()
    {
        AudioParam param(1.0);
        QVERIFY(!param.exponentialRampToValueAtTime(0.0, 1.0));
        QCOMPARE(param.valueAt(2.0), 1.0);
        param.setValueAtTime(-0.5, 1.0);
        QVERIFY(param.exponentialRampToValueAtTime(0.5, 2.0));
        QCOMPARE(param.valueAt(1.5), -0.5); // opposite signs: no ramp
        QCOMPARE(param.valueAt(2.0), 0.5);
    }

    // The oscillator sounds from the first frame at or after its start to the
    // last frame before its stop, starting from phase zero.
    void oscillatorSoundsOnlyBetweenStartAndStop()
    {
        OfflineAudioOutput output(kRate);
        const double start = 100.5 / kRate; // between frames
        const double stop = 1000.0 / kRate;
        output.connect(tone(start, stop, 1000));
        const std::vector<float> samples = output.render(2000.0 / kRate);
        for (int i = 0; i <= 100; ++i)
            QCOMPARE(samples[size_t(i)], 0.0f);
        QVERIFY(samples[101] > 0 && samples[101] < std::sin(2 * M_PI * 1000 * 1.0 / kRate));
        QVERIFY(samples[999] != 0.0f);
        for (size_t i = 1000; i < samples.size(); ++i)
            QCOMPARE(samples[i], 0.0f);
    }

    void chainsMixByAddingAndAreForgottenWhenStopped()
    {
        AudioGraph graph(kRate);
        graph.connect(tone(0, 0.01, 500, 0.25));
        graph.connect(tone(0, 0.02, 500, 0.5));
        std::vector<float> block(480);
        graph.render(0, block);
        QVERIFY(!graph.isSilentFrom(480));
        const double expected = 0.75 * std::sin(2 * M_PI * 500 * 100.0 / kRate);
        QVERIFY(std::fabs(block[100] - expected) < 1e-6);
        graph.render(480, block); // the first chain stopped at the end of the first block
        QVERIFY(std::fabs(block[0] - 0.5 * std::sin(2 * M_PI * 500 * 480.0 / kRate)) < 1e-6);
        QVERIFY(graph.isSilentFrom(960));
        graph.render(960, block);
        QVERIFY(std::all_of(block.begin(), block.end(), [](float s) { return s == 0.0f; }));
    }

    // A chain scheduled a little in the past (the renderer moved on while it
    // was built) starts at once with the phase it would have had.
    void lateChainStartsAtOnceInPhase()
    {
        AudioGraph graph(kRate);
        std::vector<float> block(480);
        graph.render(0, block);
        graph.connect(tone(0.005, 1.0, 250));
        graph.render(480, block);
        const double t = 480.0 / kRate;
        QVERIFY(std::fabs(block[0] - std::sin(2 * M_PI * 250 * (t - 0.005))) < 1e-5);
    }
};

QTEST_GUILESS_MAIN(TestAudioGraph)
#include "tst_audiograph.moc"
