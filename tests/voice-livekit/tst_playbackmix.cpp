// The mix of received tracks: gains, the start-up depth that absorbs jitter, and the
// bounds on how far behind playback may fall, where sound arrives and where it leaves.
#include "livekit/PlaybackMix.h"

#include <QTest>
#include <vector>

using namespace zarimok::livekit;

namespace {

std::vector<int16_t> constant(int16_t value, size_t count)
{
    return std::vector<int16_t>(count, value);
}

// Distinct neighbouring values reveal lost, repeated or shifted samples, which a constant would
// hide. The modulo keeps the values within 16 bits.
std::vector<int16_t> ramp(size_t count)
{
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = int16_t(i % 30000);
    return out;
}

// Each call also moves the mix on by `count` samples, so the order and size of calls matter even
// where the result is dropped.
std::vector<int16_t> render(PlaybackMix &mix, size_t count)
{
    std::vector<int16_t> out(count);
    mix.render(out.data(), count);
    return out;
}

} // namespace

class PlaybackMixTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gainsScaleAndSum_data();
    void gainsScaleAndSum();
    void trackWaitsForItsStartDepthBeforePlaying();
    void trackThatRanDryRefillsBeforePlayingAgain();
    void lateConsumerDropsOldestSoundToStayCurrent();
    void stalledSpeakerNeverQueuesMoreThanTheLimit();
    void slightlyLateSpeakerLosesNothing();
    void standingQueueIsCutBackInQuietBlocks_data();
    void standingQueueIsCutBackInQuietBlocks();
    void removedInputFallsSilent();
    void playedSoundIsKeptAtItsMixPosition();
};

void PlaybackMixTest::gainsScaleAndSum_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<double>>("gains");
    QTest::addColumn<int>("expected");
    QTest::newRow("one track at full level") << QList<int>{1000} << QList<double>{1.0} << 1000;
    QTest::newRow("one track at half level") << QList<int>{1000} << QList<double>{0.5} << 500;
    QTest::newRow("deafened: gain zero") << QList<int>{1000} << QList<double>{0.0} << 0;
    QTest::newRow("two tracks add up") << QList<int>{1000, -300} << QList<double>{1.0, 1.0} << 700;
    QTest::newRow("one of two silenced")
        << QList<int>{1000, 2000} << QList<double>{0.0, 1.0} << 2000;
    QTest::newRow("sum clips high, never wraps")
        << QList<int>{30000, 30000} << QList<double>{1.0, 1.0} << 32767;
    QTest::newRow("sum clips low, never wraps")
        << QList<int>{-30000, -30000} << QList<double>{1.0, 1.0} << -32768;
}

void PlaybackMixTest::gainsScaleAndSum()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<double>, gains);
    QFETCH(int, expected);
    PlaybackMix mix;
    for (qsizetype i = 0; i < values.size(); ++i) {
        auto input = mix.addInput();
        input->setGain(float(gains[i]));
        // Three frames exceed the two-frame start-up depth, so the first render already has sound.
        const auto samples = constant(int16_t(values[i]), 3 * kFrameSamples);
        input->push(samples.data(), samples.size());
    }
    const auto out = render(mix, kFrameSamples);
    // Checking both ends shows that the gain holds from the first sample of the frame to the last.
    QCOMPARE(out.front(), int16_t(expected));
    QCOMPARE(out.back(), int16_t(expected));
}

void PlaybackMixTest::trackWaitsForItsStartDepthBeforePlaying()
{
    PlaybackMix mix;
    auto input = mix.addInput();
    const auto samples = ramp(2 * kFrameSamples);
    input->push(samples.data(), kMixStartDepth - 1);
    QCOMPARE(render(mix, kFrameSamples), constant(0, kFrameSamples));
    input->push(samples.data() + kMixStartDepth - 1, samples.size() - (kMixStartDepth - 1));
    // Nothing was lost while waiting: playback starts at the first sample.
    QCOMPARE(render(mix, 2 * kFrameSamples), samples);
}

void PlaybackMixTest::trackThatRanDryRefillsBeforePlayingAgain()
{
    PlaybackMix mix;
    auto input = mix.addInput();
    const auto first = constant(100, 2 * kFrameSamples);
    input->push(first.data(), first.size());
    // Two frames are queued and three are asked for. Running dry puts the track back into its
    // waiting state.
    render(mix, 3 * kFrameSamples); // more than there was: runs dry
    const auto next = constant(200, kFrameSamples);
    input->push(next.data(), next.size());
    // One new frame is not enough to resume; the second one, pushed below, completes the depth
    // again.
    QCOMPARE(render(mix, kFrameSamples), constant(0, kFrameSamples));
    input->push(next.data(), next.size());
    QCOMPARE(render(mix, kFrameSamples), constant(200, kFrameSamples));
}

void PlaybackMixTest::lateConsumerDropsOldestSoundToStayCurrent()
{
    PlaybackMix mix;
    auto input = mix.addInput();
    // 300 ms arrive while playback stalls; what plays next must be the newest sound.
    const auto old = constant(1, 28 * kFrameSamples);
    const auto recent = constant(2, 2 * kFrameSamples);
    input->push(old.data(), old.size());
    input->push(recent.data(), recent.size());
    QCOMPARE(render(mix, kMixStartDepth), constant(2, kMixStartDepth));
}

void PlaybackMixTest::stalledSpeakerNeverQueuesMoreThanTheLimit()
{
    PlaybackMix mix;
    auto input = mix.addInput();
    // A second of frames while the speaker sleeps: the queue stays bounded all along.
    const auto samples = ramp(100 * kFrameSamples);
    for (size_t at = 0; at < samples.size(); at += kFrameSamples) {
        input->push(samples.data() + at, kFrameSamples);
        QVERIFY2(input->buffered() <= kMixQueueLimit, qPrintable(QString::number(at)));
    }
    // What it plays on waking is the newest sound, in order.
    const auto out = render(mix, kMixStartDepth);
    QCOMPARE(out, std::vector<int16_t>(samples.end() - kMixStartDepth, samples.end()));
}

void PlaybackMixTest::slightlyLateSpeakerLosesNothing()
{
    PlaybackMix mix;
    auto input = mix.addInput();
    // The speaker wakes 40 ms late, then asks for all of it at once: within the bound,
    // so every sample plays, in order, with no silence in between.
    const auto samples = ramp(6 * kFrameSamples);
    for (size_t at = 0; at < samples.size(); at += kFrameSamples)
        input->push(samples.data() + at, kFrameSamples);
    QCOMPARE(render(mix, samples.size()), samples);
}

void PlaybackMixTest::standingQueueIsCutBackInQuietBlocks_data()
{
    // `queued`: what waits beyond the frame that arrives before each render; the sound
    // then arrives as fast as it plays, so that queue stands.
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("expected"); // queued after 2.5 s
    const int start = int(kMixStartDepth);
    const int frame = kFrameSamples;
    QTest::newRow("40 ms standing in a pause: cut back to the start depth")
        << 100 << start + 3 * frame << start - frame;
    QTest::newRow("40 ms standing while someone talks: nothing cut")
        << 5000 << start + 3 * frame << start + 3 * frame;
    QTest::newRow("drains to the start depth each time: nothing cut")
        << 100 << start - frame << start - frame;
    QTest::newRow("less than a block above it: nothing cut")
        << 100 << start - frame / 2 << start - frame / 2;
}

void PlaybackMixTest::standingQueueIsCutBackInQuietBlocks()
{
    QFETCH(int, level);
    QFETCH(int, queued);
    QFETCH(int, expected);
    PlaybackMix mix;
    auto input = mix.addInput();
    const auto before = constant(int16_t(level), size_t(queued));
    input->push(before.data(), before.size());
    const auto frame = constant(int16_t(level), kFrameSamples);
    for (int i = 0; i < 250; ++i) {
        input->push(frame.data(), frame.size());
        // Whatever is cut, the speaker never hears a gap.
        QCOMPARE(render(mix, kFrameSamples), frame);
    }
    QCOMPARE(input->buffered(), size_t(expected));
}

void PlaybackMixTest::removedInputFallsSilent()
{
    PlaybackMix mix;
    auto input = mix.addInput();
    const auto samples = constant(500, 4 * kFrameSamples);
    input->push(samples.data(), samples.size());
    // Four frames are still queued, enough to play, so the silence below comes from the removal
    // and not from a lack of sound.
    mix.removeInput(input);
    QCOMPARE(mix.inputCount(), size_t(0));
    QCOMPARE(render(mix, kFrameSamples), constant(0, kFrameSamples));
}

void PlaybackMixTest::playedSoundIsKeptAtItsMixPosition()
{
    PlaybackMix mix;
    auto early = mix.addInput();
    early->setGain(0.25f); // kept before the gain: the cleaner applies its own
    const auto first = ramp(2 * kFrameSamples);
    early->push(first.data(), first.size());
    render(mix, kFrameSamples);
    // A track that joins later is stamped with the mix's position, not its own count.
    auto late = mix.addInput();
    const auto second = constant(700, 2 * kFrameSamples);
    late->push(second.data(), second.size());
    render(mix, kFrameSamples);
    render(mix, kFrameSamples); // the early track ran dry: silence is what it played

    std::vector<int16_t> got(3 * kFrameSamples);
    early->played()->read(0, got.data(), got.size());
    std::vector<int16_t> expected = first;
    expected.resize(3 * kFrameSamples, 0);
    QCOMPARE(got, expected);
    QCOMPARE(late->played()->end(), int64_t(3 * kFrameSamples));
    late->played()->read(kFrameSamples - 10, got.data(), 2 * kFrameSamples + 20);
    QCOMPARE(std::vector<int16_t>(got.begin(), got.begin() + 10), constant(0, 10));
    QCOMPARE(std::vector<int16_t>(got.begin() + 10, got.begin() + 10 + 2 * kFrameSamples), second);
    QCOMPARE(std::vector<int16_t>(got.begin() + 10 + 2 * kFrameSamples,
                                  got.begin() + 20 + 2 * kFrameSamples),
             constant(0, 10)); // not played yet
}

QTEST_APPLESS_MAIN(PlaybackMixTest)
#include "tst_playbackmix.moc"
