// The share's sound: the monitor of the default output on a PulseAudio null sink, recorded
// while a tone plays into the sink, alone and through the X11 capture's picker switch.
#include "ConsumerSlot.h"
#include "FrameRecorder.h"
#include "PatternWindow.h"
#include "PulseMonitorCapture.h"
#include "SharePicker.h"
#include "ThemeFonts.h"
#include "X11DisplayCapture.h"

#include <QAudioSink>
#include <QBuffer>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

// Plays sine tones of known frequency and level and checks what the recording of the output's
// monitor holds of them. Sound travels from a player through the sound server to a capture, which
// passes it by way of a consumer slot to a recorder; the helpers then read level and frequency
// from the recorder's interleaved 16-bit stereo samples. A capture has to be opened, report
// success through its callback and be switched to delivering before samples are expected. Where
// silence is the expected result, a second recording shows when the tone has passed, so that an
// empty recorder means something.
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// Frames per second for the players, the measuring and the tone detector. The pacat arguments
// spell the same number as text, so both have to change together.
constexpr int rate = 48000;

// Plays a stereo tone into the null sink through the sound server's own player.
class TonePlayer
{
public:
    TonePlayer(double frequency, double dbfs, double seconds)
    {
        // Decibels below full scale become a linear factor: -12 dBFS is 10^(-0.6), about 0.251, so
        // the peak is about 8231 of 32767.
        const double amplitude = 32767.0 * std::pow(10.0, dbfs / 20.0);
        // Four bytes a frame, two channels of 16 bits: 1.5 s makes 72000 frames or 288000 bytes.
        // The loop below fills them all, so the buffer needs no clearing first.
        QByteArray pcm(int(seconds * rate) * 4, Qt::Uninitialized);
        auto *samples = reinterpret_cast<int16_t *>(pcm.data());
        for (int i = 0; i < int(seconds * rate); ++i) {
            const auto value = int16_t(
                std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
            samples[2 * i] = value;
            samples[2 * i + 1] = value;
        }
        m_process.start(u"pacat"_s,
                        {u"--playback"_s, u"--raw"_s, u"--format=s16le"_s, u"--rate=48000"_s,
                         u"--channels=2"_s,
                         u"--device=%1"_s.arg(qEnvironmentVariable("ZARIMOK_PULSE_SINK"))});
        // QProcess buffers the data and sends it while the event loop or a waitFor call runs. The
        // channel closes once the buffer is written, and that end of input lets the player finish
        // and exit by itself.
        m_process.write(pcm);
        m_process.closeWriteChannel();
    }
    ~TonePlayer()
    {
        // A failed check returns from the test early, with the player perhaps still running.
        // Killing it keeps its tone out of the next test, and the wait reaps it before the
        // QProcess goes.
        m_process.kill();
        m_process.waitForFinished();
    }
    // Without blocking the event loop, which this process's own players need.
    bool exitedCleanly() const
    {
        // The state changes as the event loop handles the exit, so callers poll this from a QTRY
        // macro instead of a bare loop.
        return m_process.state() == QProcess::NotRunning && m_process.exitCode() == 0;
    }
    bool finished(int timeoutMs)
    {
        // The wait itself feeds the player its data. It returns false for a process already seen
        // to end, so this is called once, straight after construction.
        return m_process.waitForFinished(timeoutMs) && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

// The defaults stand for "no tone found": measure() returns them for a recording that is empty,
// silent or too short.
struct Measured
{
    double frequency = 0;
    double dbfs = -200;
};

// Level and frequency of one channel over the middle of the part where the tone sounds.
Measured measure(const std::vector<int16_t> &interleaved, int channel)
{
    std::vector<double> x;
    for (size_t i = channel; i < interleaved.size(); i += 2)
        x.push_back(interleaved[i] / 32768.0);
    // About -40 dBFS, well below the quietest tone measured here at -24 dBFS.
    const auto loud = [](double v) { return std::abs(v) > 0.01; };
    const auto first = std::find_if(x.begin(), x.end(), loud);
    // base() of a reverse iterator points one past the sample found, so first and last form a
    // half-open range. Without any loud sample, first is the end and last the beginning, which the
    // next check catches.
    const auto last = std::find_if(x.rbegin(), x.rend(), loud).base();
    // The margins below take a quarter of a second from both ends, so a part shorter than 24000
    // samples has no middle to measure.
    if (first >= last || last - first < rate / 2)
        return {};
    // A quarter of a second of margin at both ends leaves out the fades of the player.
    const auto begin = first + rate / 4;
    const auto end = last - rate / 4;
    const double seconds = double(end - begin) / rate;
    double power = 0;
    int crossings = 0;
    for (auto it = begin; it != end; ++it) {
        power += *it * *it;
        // The first sample has no predecessor within the range. A sine changes sign twice a
        // period, so 440 Hz gives about 880 crossings in a second, and halving that gives the
        // frequency back.
        if (it != begin && (*(it - 1) < 0) != (*it < 0))
            ++crossings;
    }
    const double rms = std::sqrt(power / double(end - begin));
    // The root mean square of a sine is its peak divided by the square root of two. A peak of
    // 0.251 has an RMS of about 0.178, and multiplying back yields -12 dBFS, the scale the players
    // use.
    return {crossings / (2 * seconds), 20 * std::log10(rms * std::sqrt(2.0))};
}

// Whether the recording holds a loud part and goes on for `quietSeconds` after it: the
// tail of a tone has come through once the sound server has sent what followed it.
bool heardPast(const std::vector<int16_t> &interleaved, double quietSeconds)
{
    const size_t frames = interleaved.size() / 2;
    // Searches backwards in the left channel. `frame` counts the frames up to and including the
    // one tested, so frames - frame is the length of the quiet tail: 0.1 s asks for 4800 frames.
    // With 0 the question is merely whether anything loud was recorded.
    for (size_t frame = frames; frame > 0; --frame) {
        if (std::abs(interleaved[2 * (frame - 1)]) > 327) // 0.01 of full scale
            return double(frames - frame) >= quietSeconds * rate;
    }
    return false;
}

// A recording of the monitor that delivers all along. The sound server sends its monitor
// to every recording alike: once this one has heard past a tone, another would have had it.
class MonitorWitness
{
public:
    bool open()
    {
        // The recorder is in place before the monitor opens. The outcome comes through the
        // callback: -1 is still pending, 0 failed and 1 open, and a failure shows here as the wait
        // running out.
        m_slot.set(&m_recorder);
        m_monitor = std::make_unique<PulseMonitorCapture>(
            m_slot, [this](bool ok) { m_opened = ok ? 1 : 0; });
        m_monitor->open();
        if (!QTest::qWaitFor([this] { return m_opened.load() == 1; }, 5000))
            return false;
        m_monitor->setDelivering(true);
        return true;
    }
    bool heardPast(double quietSeconds) const
    {
        return ::heardPast(m_recorder.audio(), quietSeconds);
    }
    // Detaches the recorder first. The members then go in reverse order, so the monitor is gone
    // before m_opened, which its callback writes.
    ~MonitorWitness() { m_slot.set(nullptr); }

private:
    FrameRecorder m_recorder;
    ConsumerSlot m_slot;
    std::atomic<int> m_opened = -1;
    std::unique_ptr<PulseMonitorCapture> m_monitor;
};

// The amplitude (0..1) of one frequency in the left channel (Goertzel).
double toneAmplitude(const std::vector<int16_t> &interleaved, double frequency)
{
    // The filter keeps two past values and resonates at the wanted frequency, so one pass over the
    // samples is enough and no full spectrum is computed.
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double s1 = 0;
    double s2 = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < interleaved.size(); i += 2, ++n) {
        const double s0 = interleaved[i] / 32768.0 + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can bring a result near zero slightly below it, which would make the square root
    // NaN.
    const double power = std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2);
    // The result is an average over the whole recording: a tone of amplitude 0.25 sounding for
    // half of it reads about 0.125. An empty recording gives 0 instead of a division by zero.
    return n == 0 ? 0 : 2 * std::sqrt(power) / double(n);
}

// A tone played by this process itself, as its cues, clips and voices are.
class OwnTonePlayer
{
public:
    OwnTonePlayer(double frequency, double dbfs, double seconds)
    {
        QAudioFormat format;
        format.setSampleRate(rate);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        const double amplitude = 32767.0 * std::pow(10.0, dbfs / 20.0);
        QByteArray pcm(int(seconds * rate) * 4, Qt::Uninitialized);
        auto *samples = reinterpret_cast<int16_t *>(pcm.data());
        for (int i = 0; i < int(seconds * rate); ++i)
            samples[2 * i] = samples[2 * i + 1] = int16_t(
                std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
        // The buffer keeps its own reference to the data, so the local array may go. The sink
        // reads from m_pcm while playing; m_sink is declared after it and is therefore destroyed
        // first.
        m_pcm.setData(pcm);
        m_pcm.open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
        m_sink->start(&m_pcm);
    }
    ~OwnTonePlayer() { m_sink->stop(); }
    // Counts the audio the sink has processed since its start, in microseconds, which tells the
    // test that the tone is really under way.
    double playedSeconds() const { return double(m_sink->processedUSecs()) / 1e6; }

private:
    QBuffer m_pcm;
    std::unique_ptr<QAudioSink> m_sink;
};

// The variable also names the sink TonePlayer plays into, so its presence is taken as the sign of
// a running server.
bool soundServerRuns()
{
    return qEnvironmentVariableIsSet("ZARIMOK_PULSE_SINK");
}

} // namespace

class TestShareSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so the tests below need no check of
        // their own.
        if (!soundServerRuns())
            QSKIP(qPrintable(u"no sound server: "_s + qEnvironmentVariable("ZARIMOK_PULSE_SKIP")));
    }

    void toneArrivesAtItsFrequencyAndLevel_data()
    {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("dbfs");
        QTest::newRow("440 Hz at -12 dBFS") << 440.0 << -12.0;
        QTest::newRow("1000 Hz at -24 dBFS") << 1000.0 << -24.0;
        QTest::newRow("3000 Hz at -6 dBFS") << 3000.0 << -6.0;
    }

    void toneArrivesAtItsFrequencyAndLevel()
    {
        QFETCH(double, frequency);
        QFETCH(double, dbfs);
        FrameRecorder recorder;
        ConsumerSlot slot;
        slot.set(&recorder);
        std::atomic<int> opened = -1;
        PulseMonitorCapture monitor(slot, [&opened](bool ok) { opened = ok ? 1 : 0; });
        monitor.open();
        QTRY_COMPARE_WITH_TIMEOUT(opened.load(), 1, 5000);
        monitor.setDelivering(true);

        // Of 1.5 s, about one second is left to measure() after its margins.
        TonePlayer tone(frequency, dbfs, 1.5);
        QVERIFY(tone.finished(10000));
        // The player's exit does not mean the recording has caught up. Waiting for 0.1 s of quiet
        // after the tone makes sure its end has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(heardPast(recorder.audio(), 0.1), 5000);
        slot.set(nullptr);
        for (int channel : {0, 1}) {
            const Measured got = measure(recorder.audio(), channel);
            // One percent of 440 Hz is 4.4 Hz. Confusing 44100 with 48000 samples per second would
            // shift the tone by about 9 percent and fail.
            QVERIFY2(std::abs(got.frequency - frequency) < frequency * 0.01,
                     qPrintable(u"channel %1 at %2 Hz"_s.arg(channel).arg(got.frequency)));
            // One decibel is about 12 percent in amplitude, so a halved level, 6 dB down, fails.
            QVERIFY2(std::abs(got.dbfs - dbfs) < 1.0,
                     qPrintable(u"channel %1 at %2 dBFS"_s.arg(channel).arg(got.dbfs)));
        }
        QVERIFY(!recorder.deliveredOnUiThread());
    }

    // What this program plays is the room's already; another program's sound is the user's.
    void ownPlaybackIsLeftOutWhileOtherProgramsPass()
    {
        FrameRecorder recorder;
        ConsumerSlot slot;
        slot.set(&recorder);
        std::atomic<int> opened = -1;
        PulseMonitorCapture monitor(slot, [&opened](bool ok) { opened = ok ? 1 : 0; });
        monitor.open();
        QTRY_COMPARE_WITH_TIMEOUT(opened.load(), 1, 5000);
        monitor.setDelivering(true);

        // Three seconds against the other tone's 1.5, so that the two overlap for the whole of the
        // other one. The wait below holds the other back until this one is really playing.
        OwnTonePlayer own(440, -12, 3);
        QTRY_VERIFY_WITH_TIMEOUT(own.playedSeconds() > 0.2, 5000);
        TonePlayer other(1000, -12, 1.5);
        // Polled rather than waited for with finished(), which would block the event loop and
        // could starve the tone played in this process.
        QTRY_VERIFY_WITH_TIMEOUT(other.exitedCleanly(), 10000);
        // measure() gives a frequency above 0 once at least half a second of loud sound has been
        // recorded.
        QTRY_VERIFY_WITH_TIMEOUT(measure(recorder.audio(), 0).frequency > 0, 3000);
        // The own tone played all the while the other one was recorded.
        QVERIFY2(own.playedSeconds() > 1.5, qPrintable(u"%1 s"_s.arg(own.playedSeconds())));
        slot.set(nullptr);

        const std::vector<int16_t> audio = recorder.audio();
        const double otherLevel = toneAmplitude(audio, 1000);
        const double ownLevel = toneAmplitude(audio, 440);
        const QString levels = u"own %1, other %2"_s.arg(ownLevel).arg(otherLevel);
        // The other tone sounded for about half of the recording.
        qInfo("%s", qPrintable(levels));
        // -12 dBFS is an amplitude of about 0.25. Sounding for half the recording it reads about
        // 0.125, above the bound of 0.075.
        QVERIFY2(otherLevel > 0.25 * 0.3, qPrintable(levels));
        // The own tone has to be more than 40 dB below its played level, an amplitude under
        // 0.0025. The floor of 1e-9 keeps the logarithm finite when nothing at all is left.
        QVERIFY2(20 * std::log10(std::max(ownLevel, 1e-9) / 0.25) < -40, qPrintable(levels));
    }

    void nothingIsDeliveredBeforeTheUserChose()
    {
        FrameRecorder recorder;
        ConsumerSlot slot;
        slot.set(&recorder);
        std::atomic<int> opened = -1;
        PulseMonitorCapture monitor(slot, [&opened](bool ok) { opened = ok ? 1 : 0; });
        monitor.open();
        QTRY_COMPARE_WITH_TIMEOUT(opened.load(), 1, 5000);
        // The monitor above is open but never told to deliver. The witness records the same tone
        // and delivers, so its hearing past the tone marks the moment when the empty recorder
        // proves the point.
        MonitorWitness witness;
        QVERIFY(witness.open());
        TonePlayer tone(440, -12, 0.5);
        QVERIFY(tone.finished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(witness.heardPast(0.1), 5000);
        QVERIFY(recorder.audio().empty());
    }

    void latencyIsReportedWhileRecording()
    {
        ConsumerSlot slot;
        std::atomic<int> opened = -1;
        PulseMonitorCapture monitor(slot, [&opened](bool ok) { opened = ok ? 1 : 0; });
        // There is no latency before the recording is open, and it may come a little after the
        // opening, hence the wait further down.
        QVERIFY(!monitor.latency());
        monitor.open();
        QTRY_COMPARE_WITH_TIMEOUT(opened.load(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.latency().has_value(), 2000);
        QVERIFY2(*monitor.latency() < std::chrono::milliseconds(500),
                 qPrintable(u"%1 us"_s.arg(monitor.latency()->count())));
    }

    void monitorFailsWithoutASoundServer()
    {
        // Kept apart from the value, because qgetenv() returns an empty array for an unset
        // variable as well as for an empty one.
        const bool wasSet = qEnvironmentVariableIsSet("PULSE_SERVER");
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/zarimok-no-sound");
        ConsumerSlot slot;
        std::atomic<int> opened = -1;
        PulseMonitorCapture monitor(slot, [&opened](bool ok) { opened = ok ? 1 : 0; });
        monitor.open();
        // Restored before the first check: a failing check returns at once and would leave the
        // later tests pointing at the missing socket.
        if (wasSet)
            qputenv("PULSE_SERVER", saved);
        else
            qunsetenv("PULSE_SERVER");
        // Waits for a reported failure, 0. The initial -1 would mean that the callback never came.
        QTRY_COMPARE_WITH_TIMEOUT(opened.load(), 0, 5000);
        QVERIFY(!monitor.latency());
    }

    // Through the X11 capture: the switch of the picker decides, and only an open monitor
    // makes hasAudio() true.
    void captureCarriesTheSoundOnlyWhenAskedAndLeftOn_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("expectAudio");
        QTest::newRow("asked, switch left on") << true << true << true;
        QTest::newRow("asked, switch turned off") << true << false << false;
        QTest::newRow("not asked") << false << true << false;
    }

    void captureCarriesTheSoundOnlyWhenAskedAndLeftOn()
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs an X display (run through with-display.sh)");
        QFETCH(bool, asked);
        QFETCH(bool, switchOn);
        QFETCH(bool, expectAudio);
        loadThemeFonts();
        PatternWindow pattern(u"Ses penceresi"_s, QRect(10, 10, 80, 60));
        FrameRecorder recorder;
        X11DisplayCapture capture;
        capture.setConsumer(&recorder);
        QSignalSpy started(&capture, &DisplayCapture::started);
        capture.start({QSize(1280, 720), 10, asked});
        QTRY_VERIFY_WITH_TIMEOUT(capture.picker() != nullptr, 10000);
        SharePicker *picker = capture.picker();
        // The picker can be there before the monitor has opened, so availability is waited for.
        // When sound was not asked for, it has to be unavailable from the start.
        if (asked)
            QTRY_VERIFY_WITH_TIMEOUT(picker->audioAvailable(), 5000);
        else
            QVERIFY(!picker->audioAvailable());
        // Set before accept(), which ends the choosing and starts the capture with the switch as
        // it stands.
        picker->setShareAudio(switchOn);
        picker->select(0);
        picker->accept();
        // wait() misses a signal that came before it was called; the count covers that case.
        QVERIFY(started.wait(10000) || started.count() == 1);
        QCOMPARE(capture.hasAudio(), expectAudio);
        QCOMPARE(capture.audioLatency().has_value(), expectAudio);

        // Opened in all rows, since in those without sound it is the sign that the tone has
        // passed. It comes after the hasAudio() check and does not take part in it.
        MonitorWitness witness;
        QVERIFY(witness.open());
        TonePlayer tone(440, -12, 0.6);
        QVERIFY(tone.finished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(witness.heardPast(0.1), 5000);
        QCOMPARE(heardPast(recorder.audio(), 0), expectAudio);
        // Detaches the recorder while both objects still exist.
        capture.setConsumer(nullptr);
    }
};

QTEST_MAIN(TestShareSound)
#include "tst_sharesound.moc"
