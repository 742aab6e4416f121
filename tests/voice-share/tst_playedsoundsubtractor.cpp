// Taking this client's playback of the other voices back out of a capture of the
// system's sound, measured offline: the capture is made up here from a known voice, a
// known delay and a known system volume, with other sound mixed in.
#include "KnownSound.h"
#include "share/PlayedSoundSubtractor.h"

#include <QTest>
#include <cmath>
#include <vector>

using namespace zarimok;
using namespace zarimok::test;

namespace {

constexpr int kRate = 48000;
constexpr int kChunk = 480;
constexpr int kChannels = 2;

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
    void soundWithoutThePlaybackPassesUnchanged_data();
    void soundWithoutThePlaybackPassesUnchanged();
};

void PlayedSoundSubtractorTest::playedVoiceComesOutAtLeast25dBWeaker_data()
{
    QTest::addColumn<int>("delay");      // samples between mix and capture
    QTest::addColumn<int>("delayLater"); // after a hiccup half way
    QTest::addColumn<double>("level");   // the voice's playback level
    QTest::addColumn<double>("volume");  // how loud the capture hears the output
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
    const std::vector<std::int16_t> other =
        withMusic ? music(total) : std::vector<std::int16_t>(std::size_t(total), 0);
    const std::vector<std::int16_t> &voice = played.samples();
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
                chunk[std::size_t(f * kChannels + c)] =
                    std::int16_t(std::lround(heard + other[std::size_t(at + f)]));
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
    const double attenuationDb =
        10 * std::log10(energy(voiceIn) / std::max(1.0, energy(voiceLeft)));
    qInfo("voice attenuated by %.1f dB", attenuationDb);
    QVERIFY2(attenuationDb >= 25.0,
             qPrintable(QString::number(attenuationDb, 'f', 1) + QStringLiteral(" dB")));
    QCOMPARE(subtractor.offset(), std::optional<std::int64_t>(delayLater));
}

void PlayedSoundSubtractorTest::soundWithoutThePlaybackPassesUnchanged_data()
{
    QTest::addColumn<bool>("voicePlayed");
    QTest::newRow("nothing played") << false;
    // A capture that leaves this client's own sound out must not get the voice added in.
    QTest::newRow("capture does not hear the playback") << true;
}

void PlayedSoundSubtractorTest::soundWithoutThePlaybackPassesUnchanged()
{
    QFETCH(bool, voicePlayed);
    const int total = 3 * kRate;
    KnownPlayback played(voicePlayed ? voiceLike(total, 11)
                                     : std::vector<std::int16_t>(std::size_t(total), 0));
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
