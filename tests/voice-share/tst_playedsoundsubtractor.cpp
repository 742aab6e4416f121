// Taking this client's playback of the other voices back out of a capture of the
// system's sound, measured offline: the capture is made up here from a known voice, a
// known delay and a known system volume, with other sound mixed in.
#include "share/PlayedSoundSubtractor.h"

#include <QTest>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace zarimok;

namespace {

constexpr int kRate = 48000;
constexpr int kChunk = 480;
constexpr int kChannels = 2;

// What the mix played of one voice, all of it known in advance; `end` is moved along as
// the mix would render it.
class KnownPlayback : public PlayedAudio
{
public:
    explicit KnownPlayback(std::vector<std::int16_t> samples) : m_samples(std::move(samples)) {}
    std::int64_t end() const override { return m_end; }
    void read(std::int64_t from, std::int16_t *out, std::size_t count) const override
    {
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t p = from + std::int64_t(i);
            out[i] = (p >= 0 && p < m_end && p < std::int64_t(m_samples.size()))
                         ? m_samples[std::size_t(p)] : std::int16_t(0);
        }
    }
    std::int64_t m_end = 0;

private:
    std::vector<std::int16_t> m_samples;
};

// Speech-like: a few partials whose loudness comes and goes, with breath noise.
std::vector<std::int16_t> voiceLike(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 600.0);
    std::vector<std::int16_t> out(std::size_t(count));
    for (int n = 0; n < count; ++n) {
        const double t = double(n) / kRate;
        const double syllables = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3.1 * t);
        double v = 0;
        for (int k = 1; k <= 5; ++k)
            v += std::sin(2 * std::numbers::pi * 180.0 * k * t + k) / k;
        out[std::size_t(n)] = std::int16_t(std::clamp(5000.0 * syllables * v + noise(random), -32000.0, 32000.0));
    }
    return out;
}

std::vector<std::int16_t> music(int count)
{
    std::vector<std::int16_t> out(std::size_t(count));
    for (int n = 0; n < count; ++n) {
        const double t = double(n) / kRate;
        out[std::size_t(n)] = std::int16_t(4000 * std::sin(2 * std::numbers::pi * 523.25 * t)
                                           + 2500 * std::sin(2 * std::numbers::pi * 1318.5 * t));
    }
    return out;
}

double energy(const std::vector<double> &v)
{
    double e = 0;
    for (double x : v)
        e += x * x;
    return e;
}

} // namespace

class PlayedSoundSubtractorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playedVoiceComesOutAtLeast25dBWeaker_data();
    void playedVoiceComesOutAtLeast25dBWeaker();
    void otherSoundPassesUnchangedWhileNothingIsPlayed();
    void captureThatDoesNotHearThePlaybackIsLeftAlone();
};

void PlayedSoundSubtractorTest::playedVoiceComesOutAtLeast25dBWeaker_data()
{
    QTest::addColumn<int>("delay");       // samples between mix and capture
    QTest::addColumn<int>("delayLater");  // after a hiccup half way
    QTest::addColumn<double>("level");    // the voice's playback level
    QTest::addColumn<double>("volume");   // how loud the capture hears the output
    QTest::addColumn<bool>("withMusic");

    QTest::newRow("voice alone") << 3371 << 3371 << 1.0 << 1.0 << false;
    QTest::newRow("voice at level 0.5 over music") << 3371 << 3371 << 0.5 << 1.0 << true;
    QTest::newRow("system volume lowered") << 2000 << 2000 << 1.0 << 0.6 << true;
    QTest::newRow("long output latency") << 20000 << 20000 << 1.0 << 1.0 << true;
    QTest::newRow("short output latency") << 700 << 700 << 1.0 << 1.0 << true;
    QTest::newRow("playback hiccup moves the delay") << 3000 << 3480 << 1.0 << 1.0 << true;
}

void PlayedSoundSubtractorTest::playedVoiceComesOutAtLeast25dBWeaker()
{
    QFETCH(int, delay);
    QFETCH(int, delayLater);
    QFETCH(double, level);
    QFETCH(double, volume);
    QFETCH(bool, withMusic);
    const int total = 5 * kRate;
    const int hiccupAt = 2 * kRate;
    const int measureFrom = 3 * kRate; // both before and after the hiccup have settled
    KnownPlayback played(voiceLike(total, 7));
    const std::vector<std::int16_t> other = withMusic ? music(total) : std::vector<std::int16_t>(std::size_t(total), 0);
    std::vector<std::int16_t> voice(std::size_t(total));
    played.read(0, voice.data(), voice.size());
    PlayedSoundSubtractor subtractor;
    const PlayedSoundSubtractor::Voice voices[] = {{&played, float(level)}};

    std::vector<double> voiceIn;
    std::vector<double> voiceLeft;
    std::vector<std::int16_t> chunk(std::size_t(kChunk * kChannels));
    for (int at = 0; at < total; at += kChunk) {
        const int d = at < hiccupAt ? delay : delayLater;
        // The mix is rendered a little ahead of what the capture hears.
        played.m_end = std::min<std::int64_t>(total, at + kChunk - d + 1920);
        for (int f = 0; f < kChunk; ++f) {
            const int p = at + f - d;
            const double heard = p >= 0 ? volume * level * voice[std::size_t(p)] : 0.0;
            for (int c = 0; c < kChannels; ++c)
                chunk[std::size_t(f * kChannels + c)] = std::int16_t(std::lround(heard + other[std::size_t(at + f)]));
        }
        std::vector<std::int16_t> captured = chunk;
        subtractor.process(chunk.data(), kChunk, kChannels, voices);
        if (at < measureFrom)
            continue;
        for (int f = 0; f < kChunk; ++f) {
            for (int c = 0; c < kChannels; ++c) {
                const std::size_t i = std::size_t(f * kChannels + c);
                voiceIn.push_back(double(captured[i]) - other[std::size_t(at + f)]);
                voiceLeft.push_back(double(chunk[i]) - other[std::size_t(at + f)]);
            }
        }
    }
    const double attenuationDb = 10 * std::log10(energy(voiceIn) / std::max(1.0, energy(voiceLeft)));
    qInfo("voice attenuated by %.1f dB", attenuationDb);
    QVERIFY2(attenuationDb >= 25.0, qPrintable(QString::number(attenuationDb, 'f', 1) + QStringLiteral(" dB")));
    QCOMPARE(subtractor.offset(), std::optional<std::int64_t>(delayLater));
}

void PlayedSoundSubtractorTest::otherSoundPassesUnchangedWhileNothingIsPlayed()
{
    const int total = 2 * kRate;
    KnownPlayback silent(std::vector<std::int16_t>(std::size_t(total), 0));
    const std::vector<std::int16_t> other = music(total);
    PlayedSoundSubtractor subtractor;
    const PlayedSoundSubtractor::Voice voices[] = {{&silent, 1.0f}};
    for (int at = 0; at < total; at += kChunk) {
        silent.m_end = at + kChunk;
        std::vector<std::int16_t> chunk(std::size_t(kChunk * kChannels));
        for (int f = 0; f < kChunk; ++f)
            chunk[std::size_t(2 * f)] = chunk[std::size_t(2 * f + 1)] = other[std::size_t(at + f)];
        const std::vector<std::int16_t> captured = chunk;
        subtractor.process(chunk.data(), kChunk, kChannels, voices);
        QCOMPARE(chunk, captured);
    }
}

void PlayedSoundSubtractorTest::captureThatDoesNotHearThePlaybackIsLeftAlone()
{
    // A capture that leaves this client's own sound out must not get the voice added in.
    const int total = 3 * kRate;
    KnownPlayback played(voiceLike(total, 11));
    const std::vector<std::int16_t> other = music(total);
    PlayedSoundSubtractor subtractor;
    const PlayedSoundSubtractor::Voice voices[] = {{&played, 1.0f}};
    for (int at = 0; at < total; at += kChunk) {
        played.m_end = at + kChunk;
        std::vector<std::int16_t> chunk(std::size_t(kChunk * kChannels));
        for (int f = 0; f < kChunk; ++f)
            chunk[std::size_t(2 * f)] = chunk[std::size_t(2 * f + 1)] = other[std::size_t(at + f)];
        const std::vector<std::int16_t> captured = chunk;
        subtractor.process(chunk.data(), kChunk, kChannels, voices);
        QCOMPARE(chunk, captured);
    }
    QCOMPARE(subtractor.offset(), std::nullopt);
}

QTEST_APPLESS_MAIN(PlayedSoundSubtractorTest)
#include "tst_playedsoundsubtractor.moc"
