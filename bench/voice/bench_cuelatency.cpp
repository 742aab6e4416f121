// Prints how long a microphone cue takes from the call to its first sample at
// the sound server: the cue path's output latency, as the user hears it. Runs
// next to a private PulseAudio daemon with a null sink and reads the sink's
// monitor; the recorder's own small latency (2 ms asked) is included.

#include "BesideSoundServer.h"
#include "cues/SharedAudioOutput.h"
#include "cues/ToneCues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kRuns = 25;

class Monitor
{
public:
    explicit Monitor(const QString &sink)
    {
        m_process.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                         QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                         QStringLiteral("--latency-msec=5")});
        m_process.waitForStarted(5000);
    }
    ~Monitor()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

    // Reads what has arrived; answers how many seconds before now the first
    // non-silent sample in it was captured, or a negative value if all were silent.
    double poll()
    {
        // The UI thread keeps its event loop turning, as in the program.
        QCoreApplication::processEvents();
        if (!m_process.waitForReadyRead(1))
            return -1;
        m_pending += m_process.readAllStandardOutput();
        const qsizetype count = m_pending.size() / qsizetype(sizeof(float));
        std::vector<float> samples(static_cast<size_t>(count));
        std::memcpy(samples.data(), m_pending.constData(), size_t(count) * sizeof(float));
        m_pending.remove(0, count * qsizetype(sizeof(float)));
        for (qsizetype i = 0; i < count; ++i) {
            if (std::fabs(samples[size_t(i)]) > 1e-6f)
                return double(count - i) / kRate;
        }
        return -1;
    }

    void drain(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            poll();
    }

private:
    QProcess m_process;
    QByteArray m_pending;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Milliseconds from the call to the first sound, or -1 when nothing came.
double measureOnce(Monitor &monitor)
{
    monitor.drain(300); // the previous cue has ended and the recorder is current
    QElapsedTimer timer;
    timer.start();
    zarimok::playMicCue(true);
    while (timer.elapsed() < 2000) {
        const double ago = monitor.poll();
        if (ago >= 0)
            return double(timer.nsecsElapsed()) / 1e6 - ago * 1000;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = runBesideSoundServer(argc, argv, "cue latency"))
        return *status;

    QCoreApplication app(argc, argv);
    Monitor monitor(qEnvironmentVariable("ZARIMOK_PULSE_SINK"));
    // A new recording stream holds the null sink back for about a second; let
    // it settle so only our own path is measured.
    monitor.drain(2000);

    // The first use opens the sound system and the output on the calling thread.
    QElapsedTimer priming;
    priming.start();
    zarimok::primeAudioOutput();
    const double primeMs = double(priming.nsecsElapsed()) / 1e6;
    const double cold = measureOnce(monitor); // the output's first sound
    std::vector<double> warm;
    for (int i = 0; i < kRuns; ++i) {
        const double ms = measureOnce(monitor);
        if (ms >= 0)
            warm.push_back(ms);
    }
    std::printf("cue latency, playMicCue to first sound at the null sink\n");
    std::printf("  first primeAudioOutput (sound system opened, blocks the caller): %.1f ms\n",
                primeMs);
    std::printf("  first cue after priming: %.1f ms\n", cold);
    if (warm.empty()) {
        std::printf("  no cue was heard\n");
        return 1;
    }
    std::printf("  median of %zu runs: %.1f ms (min %.1f, max %.1f; aim: under 50 ms)\n",
                warm.size(), median(warm), *std::min_element(warm.begin(), warm.end()),
                *std::max_element(warm.begin(), warm.end()));
    return 0;
}
