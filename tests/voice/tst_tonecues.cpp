/*
 * Schedules tone cues on an offline output, renders them to samples and checks the sound from
 * those samples alone. A row names a cue and the tones expected of it; schedule() turns the cue
 * into the matching call, and the analysis helpers recover pitch, waveform and envelope one tone
 * at a time. Tone offsets count from the moment of the call, which is also sample zero of the
 * rendering, so the output's clock must not show in the results.
 */
#include "SoundAnalysis.h"
#include "audio/AudioOutput.h"
#include "cues/ToneCues.h"

#include <QTest>

using namespace zarimok;

namespace {

enum class Cue { Leave, MicOn, MicOff, Deafen, HearAgain, JoinFallback, SpeakerTest };

// Filled by position, so the member order matters, and a row may stop after the peak. soundsFor is
// worked out from duration, which therefore has to be declared before it: a 0.12 s tone sounds for
// 0.14 s unless the row says otherwise.
struct Tone
{
    double offset; // seconds after the moment the cue was asked for
    double frequency;
    double duration; // until the envelope is back at the silent level
    double peak;
    Waveform waveform = Waveform::Sine;
    double attack = 0.012;
    double soundsFor = duration + 0.02; // the oscillator's own span
};
using Tones = QList<Tone>;

void schedule(Cue cue, AudioOutput &output)
{
    switch (cue) {
    case Cue::Leave:
        scheduleLeaveCue(output);
        break;
    case Cue::MicOn:
        scheduleMicCue(output, true);
        break;
    case Cue::MicOff:
        scheduleMicCue(output, false);
        break;
    case Cue::Deafen:
        scheduleDeafenCue(output, true);
        break;
    case Cue::HearAgain:
        scheduleDeafenCue(output, false);
        break;
    case Cue::JoinFallback:
        scheduleJoinFallbackCue(output);
        break;
    case Cue::SpeakerTest:
        scheduleSpeakerTestNotes(output);
        break;
    }
}

constexpr int kRate = 48000;
// Tone::duration is defined against this level: onset and end are read where the fitted envelope
// crosses it, not where samples become zero.
constexpr double kSilentLevel = 0.0001;
// The output's clock is well past zero, as it is after a while of use.
constexpr double kClockAtCall = 12.3456;

} // namespace

// addColumn and QFETCH carry these types as metatypes; the macro has to stand outside the
// namespace.
Q_DECLARE_METATYPE(Cue)
Q_DECLARE_METATYPE(Tones)

class TestToneCues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tones must be listed in order of offset: the check takes the next entry's offset as the end
    // of a tone's window, and the last entry as the one that stops last.
    void cueSoundsAsScheduled_data()
    {
        QTest::addColumn<Cue>("cue");
        QTest::addColumn<Tones>("tones");
        const auto tri = Waveform::Triangle;
        QTest::newRow("leave: falling pair")
            << Cue::Leave << Tones{{0, 784, 0.08, 0.05}, {0.07, 523, 0.12, 0.045}};
        QTest::newRow("mic on") << Cue::MicOn << Tones{{0, 620, 0.07, 0.06, tri}};
        QTest::newRow("mic off") << Cue::MicOff << Tones{{0, 280, 0.07, 0.06, tri}};
        QTest::newRow("deafen: falling pair")
            << Cue::Deafen << Tones{{0, 420, 0.07, 0.055}, {0.06, 260, 0.1, 0.05}};
        QTest::newRow("hear again: rising pair")
            << Cue::HearAgain << Tones{{0, 260, 0.07, 0.055}, {0.06, 420, 0.1, 0.05}};
        QTest::newRow("join fallback: rising pair")
            << Cue::JoinFallback << Tones{{0, 587, 0.09, 0.06}, {0.08, 784, 0.14, 0.055}};
        // Notes start at 0, 0.16 and 0.32 s and last 0.18 s each, so neighbours overlap by 20 ms.
        // The last one stops at 0.32 + 0.2 = 0.52 s.
        Tones notes;
        const double frequencies[] = {523, 659, 784};
        for (int i = 0; i < 3; ++i)
            notes.append({0.16 * i, frequencies[i], 0.18, 0.08, Waveform::Sine, 0.02, 0.2});
        QTest::newRow("speaker test: three notes") << Cue::SpeakerTest << notes;
    }

    // Everything is measured from the samples: pitch, waveform, onset, peak,
    // the exponential shape of the envelope and where the sound ends.
    void cueSoundsAsScheduled()
    {
        QFETCH(Cue, cue);
        QFETCH(Tones, tones);
        OfflineAudioOutput output(kRate, kClockAtCall);
        schedule(cue, output);
        // One second outlasts the longest cue (0.52 s), so the end of the sound lies inside the
        // rendering.
        const std::vector<float> samples = output.render(1.0);

        for (qsizetype i = 0; i < tones.size(); ++i) {
            const Tone &tone = tones.at(i);
            const QByteArray which = "tone " + QByteArray::number(i + 1);
            // Where this tone is alone enough to be measured.
            const double from = std::max(0.0, tone.offset - 0.005);
            // The first leave tone is measured only up to 0.07 s, where the second begins,
            // although it lasts until 0.08 s.
            const double to =
                i + 1 < tones.size() ? tones.at(i + 1).offset : tone.offset + tone.soundsFor;

            const double pitch = soundtest::frequency(samples, kRate, tone.offset + tone.attack,
                                                      std::min(to, tone.offset + tone.duration));
            QVERIFY2(std::fabs(pitch - tone.frequency) < 1.0,
                     QByteArray(which + " pitch " + QByteArray::number(pitch)).constData());

            const double form = soundtest::formFactor(samples, kRate, tone.offset + tone.attack,
                                                      std::min(to, tone.offset + 0.05));
            // Mean absolute value over peak is 2/π, about 0.637, for a sine and 0.5 for a
            // triangle. A tolerance of 0.04 keeps the two apart.
            const double expectedForm = tone.waveform == Waveform::Sine ? 2 / M_PI : 0.5;
            QVERIFY2(std::fabs(form - expectedForm) < 0.04,
                     QByteArray(which + " form factor " + QByteArray::number(form)).constData());

            // The last argument scales with the peak. For the second leave tone it is 0.00135,
            // while the first tone has already fallen to about 0.0004 at 0.065 s, where this
            // window opens.
            const auto envelope =
                soundtest::fitEnvelope(samples, kRate, from, to, 0.03 * tone.peak);
            QVERIFY2(envelope, QByteArray(which + " has no attack and fall").constData());
            const double onset = envelope->startAt(kSilentLevel);
            QVERIFY2(std::fabs(onset - tone.offset) < 0.0006,
                     QByteArray(which + " starts at " + QByteArray::number(onset * 1000) + " ms")
                         .constData());
            QVERIFY2(std::fabs(envelope->peakTime - (tone.offset + tone.attack)) < 0.001,
                     QByteArray(which + " peaks at " +
                                QByteArray::number(envelope->peakTime * 1000) + " ms")
                         .constData());
            QVERIFY2(std::fabs(envelope->peakLevel / tone.peak - 1) < 0.08,
                     QByteArray(which + " peak level " + QByteArray::number(envelope->peakLevel))
                         .constData());
            // An exponential fall is a straight line in ln(level), reaching the
            // silent level at the end of the tone's duration.
            const double fallen = envelope->fallenTo(kSilentLevel);
            // The crossing may lie beyond the measured window: the first leave tone is fitted up
            // to 0.07 s but has to reach the silent level at 0.08 s.
            QVERIFY2(
                std::fabs(fallen - (tone.offset + tone.duration)) < 0.003,
                QByteArray(which + " falls silent at " + QByteArray::number(fallen * 1000) + " ms")
                    .constData());
        }

        // Not a sample before the first tone, nothing after the last one stops.
        const Tone &last = tones.constLast();
        const auto first = soundtest::firstLoud(samples, 1e-9f);
        const auto end = soundtest::lastLoud(samples, 1e-9f);
        QVERIFY(first && end);
        QCOMPARE(*first, size_t(0));
        // The end is the oscillator's stop, not the envelope's: for the leave cue 0.07 + 0.14 =
        // 0.21 s, to within one frame.
        const double stopsAt = last.offset + last.soundsFor;
        QVERIFY2(std::fabs(double(*end + 1) / kRate - stopsAt) <= 1.0 / kRate,
                 QByteArray(QByteArray::number(double(*end) / kRate)).constData());
    }

    // A cue asked for after the output has moved on keeps its tones' spacing.
    void spacingHoldsAtAnyClock_data()
    {
        QTest::addColumn<double>("clock");
        QTest::newRow("at zero") << 0.0;
        // 1.00001 s is frame 48000.48 at this rate.
        QTest::newRow("between frames") << 1.00001;
        QTest::newRow("after an hour") << 3600.5;
    }
    void spacingHoldsAtAnyClock()
    {
        QFETCH(double, clock);
        OfflineAudioOutput output(kRate, clock);
        scheduleLeaveCue(output);
        const std::vector<float> samples = output.render(0.3);
        // The window opens 5 ms before the second tone is due, when the first is already well
        // below 0.002.
        const auto second = soundtest::fitEnvelope(samples, kRate, 0.065, 0.25, 0.002);
        QVERIFY(second);
        QVERIFY2(std::fabs(second->startAt(kSilentLevel) - 0.07) < 0.0006,
                 QByteArray(QByteArray::number(second->startAt(kSilentLevel))).constData());
    }
};

QTEST_GUILESS_MAIN(TestToneCues)
#include "tst_tonecues.moc"
