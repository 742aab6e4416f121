#include "AssetKeys.h"
#include "AssetTable.h"
#include "ClipPlayerState.h"
#include "MonitorRecorder.h"
#include "SoundAnalysis.h"
#include "audio/DeviceAudioOutput.h"
#include "cues/ClipPlayers.h"
#include "cues/SharedAudioOutput.h"
#include "cues/SpeakerTest.h"
#include "cues/ToneCues.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

using namespace zarimok;
using namespace zarimok::test;

namespace {

// Level of the null sink's own sound floor is exactly zero; anything above
// this is what we played.
constexpr float kLoud = 0.002f;

// When an exponential attack (0.0001 to peak in `attack`) and fall (back to
// 0.0001 at `duration`) stands above kLoud: the span a recorder hears.
std::pair<double, double> loudSpan(double peak, double duration, double attack = 0.012)
{
    const double range = std::log(peak / 0.0001);
    const double rise = attack * std::log(kLoud / 0.0001) / range;
    const double fall = attack + (duration - attack) * std::log(peak / kLoud) / range;
    return {rise, fall};
}

QString sinkName()
{
    return qEnvironmentVariable("ZARIMOK_PULSE_SINK");
}

QString pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

int sinkInputCount()
{
    const QString list =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    return list.isEmpty() ? 0 : int(list.count(u'\n') + 1);
}

} // namespace

class TestRealOutput : public QObject
{
    Q_OBJECT

    // Records the default sink while `play` runs and for `seconds` after it;
    // the samples start at the moment of the call.
    std::vector<float> record(const QString &sink, const std::function<void()> &play,
                              double seconds)
    {
        MonitorRecorder recorder(sink);
        if (!recorder.started())
            return {};
        // The stream is flowing before anything plays.
        if (!QTest::qWaitFor([&] { return recorder.seconds() > 0.1; }, 5000))
            return {};
        const qsizetype mark = recorder.frames();
        play();
        // A short recording fails the caller's checks of its length.
        std::ignore =
            QTest::qWaitFor([&] { return recorder.frames() - mark > seconds * recorder.kRate; },
                            int(seconds * 1000) + 5000);
        return recorder.samples(mark);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP"))
            QSKIP(qPrintable(QStringLiteral("no sound server: ") +
                             qEnvironmentVariable("ZARIMOK_PULSE_SKIP")));
        if (sinkName().isEmpty())
            QSKIP("needs a sound server: run through tests/support/with-pulseaudio.sh");
        QTRY_VERIFY_WITH_TIMEOUT(!QMediaDevices::defaultAudioOutput().isNull(), 10000);
        QCOMPARE(QMediaDevices::defaultAudioOutput().id(), sinkName().toUtf8());
        // The clip players open before anything is recorded: on a busy machine their work
        // could hold up the audio threads and put gaps into what is measured.
        primeAudioOutput();
        QTRY_VERIFY_WITH_TIMEOUT(clipsPrepared(), 30000);
    }

    void toneCueSoundsOnTheDefaultOutput_data()
    {
        QTest::addColumn<int>("cue");
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("duration");
        QTest::newRow("mic on") << 0 << 620.0 << 0.06 << 0.07;
        QTest::newRow("mic off") << 1 << 280.0 << 0.06 << 0.07;
        QTest::newRow("leave, second tone") << 2 << 523.0 << 0.045 << 0.12;
    }
    void toneCueSoundsOnTheDefaultOutput()
    {
        QFETCH(int, cue);
        QFETCH(double, frequency);
        QFETCH(double, peak);
        QFETCH(double, duration);
        const std::vector<float> samples = record(
            sinkName(),
            [cue] {
                if (cue == 0)
                    playMicCue(true);
                else if (cue == 1)
                    playMicCue(false);
                else
                    playLeaveCue();
            },
            0.6);
        QVERIFY2(!samples.empty(), "nothing recorded");
        const auto first = soundtest::firstLoud(samples, kLoud);
        const auto last = soundtest::lastLoud(samples, kLoud);
        QVERIFY2(first && last, "the cue was not heard");

        // The last tone of the cue: its pitch and how long it is heard.
        const double end = double(*last + 1) / MonitorRecorder::kRate;
        const auto [rise, fall] = loudSpan(peak, duration);
        const double toneStart = end - fall;
        const double pitch =
            soundtest::frequency(samples, MonitorRecorder::kRate, toneStart + 0.015, end - 0.005);
        QVERIFY2(std::fabs(pitch - frequency) < 3, QByteArray::number(pitch).constData());
        if (cue != 2) {
            const double heard = double(*last - *first + 1) / MonitorRecorder::kRate;
            QVERIFY2(std::fabs(heard - (fall - rise)) < 0.006,
                     QByteArray::number(heard * 1000).constData());
        } else {
            // The falling pair: 784 Hz first, the second tone 70 ms after it.
            const double start =
                double(*first) / MonitorRecorder::kRate - loudSpan(0.05, 0.08).first;
            const double early =
                soundtest::frequency(samples, MonitorRecorder::kRate, start + 0.015, start + 0.065);
            QVERIFY2(std::fabs(early - 784) < 3, QByteArray::number(early).constData());
            QVERIFY2(std::fabs(toneStart - start - 0.07) < 0.006,
                     QByteArray::number((toneStart - start) * 1000).constData());
        }
    }

    // After a silence the shared output suspends itself; the next cue wakes
    // it and is heard whole.
    void cueAfterIdleSuspensionIsHeard()
    {
        primeAudioOutput();
        DeviceAudioOutput *output = sharedAudioOutput();
        QVERIFY(output);
        output->setIdleSuspendAfter(200);
        QTRY_COMPARE_WITH_TIMEOUT(output->state(), DeviceAudioOutput::State::Suspended, 5000);
        const double clock = output->currentTime();

        const std::vector<float> samples = record(
            sinkName(), [] { playMicCue(true); }, 0.5);
        QCOMPARE(sharedAudioOutput(), output); // the same output, woken
        output->setIdleSuspendAfter(10000);
        QVERIFY(output->currentTime() > clock);
        const auto first = soundtest::firstLoud(samples, kLoud);
        const auto last = soundtest::lastLoud(samples, kLoud);
        QVERIFY2(first && last, "the cue after the silence was not heard");
        const double heard = double(*last - *first + 1) / MonitorRecorder::kRate;
        const auto [rise, fall] = loudSpan(0.06, 0.07);
        QVERIFY2(std::fabs(heard - (fall - rise)) < 0.006,
                 QByteArray::number(heard * 1000).constData());
        QVERIFY2(double(*first) / MonitorRecorder::kRate < 0.2,
                 QByteArray::number(double(*first) / MonitorRecorder::kRate).constData());
    }

    void joinClipPlaysWhole()
    {
        QVERIFY2(AssetTable::read(kJoinClipAsset), "the join clip is not packaged");
        const std::vector<float> samples = record(
            sinkName(), [] { playJoinCue(); }, 2.0);
        const auto first = soundtest::firstLoud(samples, kLoud);
        const auto last = soundtest::lastLoud(samples, kLoud);
        QVERIFY2(first && last, "the join clip was not heard");
        const double heard = double(*last - *first) / MonitorRecorder::kRate;
        // The clip's sound is 0.77 s; its own fade-in and -out sit under the threshold.
        QVERIFY2(heard > 0.6 && heard < 0.8, QByteArray::number(heard).constData());
    }

    // A second join cue 0.3 s into the first clip's sound: the clip starts
    // over and is heard whole from there.
    void repeatedJoinCueStartsTheClipOver()
    {
        QVERIFY2(AssetTable::read(kJoinClipAsset), "the join clip is not packaged");
        MonitorRecorder recorder(sinkName());
        QVERIFY(recorder.started());
        QTRY_VERIFY(recorder.seconds() > 0.1);
        const qsizetype start = recorder.frames();
        playJoinCue();
        std::optional<size_t> heardFrom;
        QTRY_VERIFY_WITH_TIMEOUT(
            (heardFrom = soundtest::firstLoud(recorder.samples(start), kLoud)).has_value(), 5000);
        const qsizetype again = start + qsizetype(*heardFrom) + MonitorRecorder::kRate * 3 / 10;
        QTRY_VERIFY(recorder.frames() >= again);
        playJoinCue();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.frames() > again + 2 * MonitorRecorder::kRate, 5000);

        const std::vector<float> samples = recorder.samples(start);
        const auto last = soundtest::lastLoud(samples, kLoud);
        QVERIFY(last);
        const double heard = double(*last - *heardFrom) / MonitorRecorder::kRate;
        const double afterSecond =
            double(qsizetype(*last) + start - again) / MonitorRecorder::kRate;
        // Not just the first clip running out (about 0.44 s after the second
        // cue), but a whole one after it, plus the player's restart. How long
        // the restart takes depends on how busy the machine is (over 0.4 s
        // seen on a loaded one), so the upper bound only rules out a third play.
        QVERIFY2(heard > 0.95, QByteArray::number(heard).constData());
        QVERIFY2(afterSecond > 0.65 && afterSecond < 1.6,
                 QByteArray::number(afterSecond).constData());
    }

    void speakerTestPlaysOnTheChosenDevice()
    {
        const QString other = QStringLiteral("zarimok_speaker");
        const QString module =
            pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                   QStringLiteral("sink_name=") + other});
        QVERIFY2(!module.isEmpty(), "could not add a second sink");
        const auto unload = qScopeGuard([&] { pactl({QStringLiteral("unload-module"), module}); });
        const auto listed = [&] {
            const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
            return std::any_of(outputs.cbegin(), outputs.cend(),
                               [&](const QAudioDevice &d) { return d.id() == other.toUtf8(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), 10000);

        MonitorRecorder defaultSink(sinkName());
        QVERIFY(defaultSink.started());
        const int inputsBefore = sinkInputCount();
        const std::vector<float> samples = record(
            other, [&] { playSpeakerTest(other.toUtf8()); }, 0.8);
        QVERIFY(!samples.empty());

        const double frequencies[] = {523, 659, 784};
        const auto first = soundtest::firstLoud(samples, kLoud);
        QVERIFY2(first, "the speaker test was not heard on the chosen device");
        const double start =
            double(*first) / MonitorRecorder::kRate - loudSpan(0.08, 0.18, 0.02).first;
        for (int i = 0; i < 3; ++i) {
            const double noteStart = start + 0.16 * i;
            const double pitch = soundtest::frequency(samples, MonitorRecorder::kRate,
                                                      noteStart + 0.025, noteStart + 0.15);
            QVERIFY2(
                std::fabs(pitch - frequencies[i]) < 3,
                QByteArray("note " + QByteArray::number(i + 1) + ": " + QByteArray::number(pitch))
                    .constData());
        }
        // Nothing of it on the default device.
        const std::vector<float> elsewhere = defaultSink.samples();
        QVERIFY(!soundtest::firstLoud(elsewhere, kLoud));

        // Its own output goes away 800 ms after the notes were scheduled.
        QTRY_COMPARE_WITH_TIMEOUT(openSpeakerTestOutputs(), 0, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(sinkInputCount(), inputsBefore, 3000);
    }

    // The join clip's player holds something that is no clip: the join cue plays its two
    // rising tones instead. Last of the clip tests: it leaves the player broken until the
    // end, when the packaged clip goes back in.
    void joinCueFallsBackToTwoTonesWhenTheClipCannotStart()
    {
        QVERIFY2(AssetTable::read(kJoinClipAsset), "the join clip is not packaged");
        // The player is made by priming, not by a join cue: a cue waiting for its clip to
        // start would take the broken clip for its own failure and sound the tones before
        // the recording.
        primeAudioOutput();
        QMediaPlayer *player = joinClipPlayer();
        QVERIFY(player);
        runOnClipThread([player] {
            player->stop();
            auto *notAClip = new QBuffer(player);
            notAClip->setData(QByteArray(4096, 'x'));
            notAClip->open(QIODevice::ReadOnly);
            player->setSourceDevice(notAClip, QUrl(QStringLiteral("clip.mp4")));
        });
        const auto restore = qScopeGuard([player] {
            runOnClipThread([player] {
                player->setSourceDevice(openAsset(kJoinClipAsset, player),
                                        QUrl(QStringLiteral("clip.mp4")));
            });
        });
        QTRY_VERIFY(hasFailed(player));

        const std::vector<float> samples = record(
            sinkName(), [] { playJoinCue(); }, 0.6);
        const auto first = soundtest::firstLoud(samples, kLoud);
        QVERIFY2(first, "the fallback tones were not heard");
        const double start = double(*first) / MonitorRecorder::kRate - loudSpan(0.06, 0.09).first;
        // Within the first tone's loud part, well clear of the second tone at 80 ms.
        const double low =
            soundtest::frequency(samples, MonitorRecorder::kRate, start + 0.015, start + 0.05);
        const double high =
            soundtest::frequency(samples, MonitorRecorder::kRate, start + 0.1, start + 0.2);
        QVERIFY2(std::fabs(low - 587) < 3, QByteArray::number(low).constData());
        QVERIFY2(std::fabs(high - 784) < 3, QByteArray::number(high).constData());
        // One pair: the player's late error does not sound another.
        const double end = double(*soundtest::lastLoud(samples, kLoud)) / MonitorRecorder::kRate;
        const double pairEnd = 0.08 + loudSpan(0.055, 0.14).second;
        QVERIFY2(end < start + pairEnd + 0.01, QByteArray::number(end - start).constData());
    }

    void speakerTestWithUnknownDevicePlaysOnTheDefault()
    {
        const std::vector<float> samples = record(
            sinkName(), [] { playSpeakerTest("no-such-device"); }, 0.8);
        const auto first = soundtest::firstLoud(samples, kLoud);
        QVERIFY2(first, "the speaker test was not heard on the default device");
        const double start =
            double(*first) / MonitorRecorder::kRate - loudSpan(0.08, 0.18, 0.02).first;
        const double pitch =
            soundtest::frequency(samples, MonitorRecorder::kRate, start + 0.025, start + 0.15);
        QVERIFY2(std::fabs(pitch - 523) < 3, QByteArray::number(pitch).constData());
    }
};

QTEST_MAIN(TestRealOutput)
#include "tst_realoutput.moc"
