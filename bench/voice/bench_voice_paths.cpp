// Prints the cost of our own sound paths around the LiveKit SDK, on real devices of a
// private PulseAudio daemon:
//  - capture: a 10 ms frame read from the microphone to its hand-over to the SDK's audio
//    source (processing included), p50 and p99; the processing module alone per frame,
//    against a bare pass over the same frame as the same run's reference;
//  - playback: how much sound waits between a received frame's arrival and the speaker:
//    the mix's queue ahead of it and the sink's buffer, in milliseconds, from the moment the
//    speaker plays. ZARIMOK_BENCH_MINUTES=n makes the call n minutes long and prints the
//    queue's depth every minute, to show it stays bounded.
#include "BenchFigures.h"
#include "livekit/Apm.h"
#include "livekit/FfiClient.h"
#include "livekit/MicCapture.h"
#include "livekit/PlaybackMix.h"
#include "livekit/SpeakerOutput.h"
#include "livekit/VoiceAudio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

using namespace zarimok::livekit;

using namespace zarimok::bench;

namespace {

void processingCost(FfiClient *client)
{
    Apm apm(client, true);
    int16_t frame[kFrameSamples];
    std::vector<double> apmMs;
    std::vector<double> referenceMs;
    volatile int64_t sink = 0;
    for (int n = 0; n < 2000; ++n) {
        for (int i = 0; i < kFrameSamples; ++i)
            frame[i] = int16_t(6000 * std::sin(2 * M_PI * 440 * (n * kFrameSamples + i) / 48000.0));
        QElapsedTimer t;
        t.start();
        apm.processPlayback(frame);
        apm.processCapture(frame);
        apmMs.push_back(double(t.nsecsElapsed()) / 2e6);
        t.start();
        int64_t sum = 0;
        for (int i = 0; i < kFrameSamples; ++i)
            sum += frame[i];
        sink = sink + sum;
        referenceMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double p50 = percentile(apmMs, 0.5);
    const double ref = std::max(percentile(referenceMs, 0.5), 1e-6);
    std::printf("processing module per 10 ms frame: p50 %.3f ms, p99 %.3f ms (aim < 0.1 ms); "
                "bare pass over the frame %.4f ms, ratio %.0f x\n",
                p50, percentile(apmMs, 0.99), ref, p50 / ref);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("ZARIMOK_PULSE_SINK") &&
        !qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP")) {
        std::vector<char *> args{const_cast<char *>("bash"),
                                 const_cast<char *>(ZARIMOK_PULSE_WRAPPER)};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("bash", args.data());
        std::perror("bash");
        return 1;
    }
    // Each figure reaches a pipe as it is printed, even if the process aborts later.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QString error;
    FfiClient *client = FfiClient::instance(&error);
    if (!client) {
        std::printf("voice paths: not measured, %s\n", qPrintable(error));
        return 0;
    }
    processingCost(client);
    if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP")) {
        std::printf("capture and playback: not measured, no sound server (%s)\n",
                    qgetenv("ZARIMOK_PULSE_SKIP").constData());
        return 0;
    }

    VoiceAudio audio(client, true);
    std::mutex lock;
    std::vector<double> handOverMs;
    QMetaObject::invokeMethod(
        audio.capture(),
        [&] {
            audio.capture()->frameTaken = [&](const int16_t *, int64_t capturedNs,
                                              int64_t handedNs) {
                std::lock_guard guard(lock);
                handOverMs.push_back(double(handedNs - capturedNs) / 1e6);
            };
        },
        Qt::BlockingQueuedConnection);
    audio.openMicrophone(QString());
    audio.openSpeaker(QString());

    // A remote track stands in as frames arriving every 10 ms from the SDK's thread.
    auto input = audio.addInput();
    std::vector<double> queueMs;
    std::vector<double> sinkMs;
    QTimer arrivals;
    int16_t frame[kFrameSamples];
    int sent = 0;
    std::vector<double> minuteQueueMs;
    QObject::connect(&arrivals, &QTimer::timeout, [&] {
        for (int i = 0; i < kFrameSamples; ++i)
            frame[i] =
                int16_t(4000 * std::sin(2 * M_PI * 330 * (sent * kFrameSamples + i) / 48000.0));
        const double aheadMs = double(input->buffered()) / 48.0;
        input->push(frame, kFrameSamples);
        ++sent;
        const auto format = audio.speaker()->format();
        const qsizetype bytes = audio.speaker()->bufferedBytes();
        if (!format.isValid() || bytes <= 0)
            return; // the speaker is not playing yet
        queueMs.push_back(aheadMs);
        minuteQueueMs.push_back(aheadMs);
        sinkMs.push_back(double(format.durationForBytes(int(bytes))) / 1000.0);
    });
    const int minutes = qEnvironmentVariableIntValue("ZARIMOK_BENCH_MINUTES");
    QTimer minute;
    int minuteNumber = 0;
    QObject::connect(&minute, &QTimer::timeout, [&] {
        std::printf("minute %d: mix queue ahead of an arriving frame p50 %.1f ms, max %.1f ms\n",
                    ++minuteNumber, percentile(minuteQueueMs, 0.5), percentile(minuteQueueMs, 1.0));
        minuteQueueMs.clear();
    });
    minute.start(60000);
    arrivals.setTimerType(Qt::PreciseTimer);
    arrivals.start(10);
    QTimer::singleShot(minutes > 0 ? minutes * 60000 + 500 : 8000, &app, &QCoreApplication::quit);
    app.exec();

    {
        std::lock_guard guard(lock);
        // A frame's first sample waits 10 ms for the rest of its frame on any device: the
        // second figure is what is left once the frame is complete.
        std::printf("capture, device to SDK hand-over: %zu frames; from a frame's first sample "
                    "p50 %.3f ms, p99 %.3f ms (aim p99 <= 15 ms); from its last, p50 %.3f ms, "
                    "p99 %.3f ms\n",
                    handOverMs.size(), percentile(handOverMs, 0.5), percentile(handOverMs, 0.99),
                    percentile(handOverMs, 0.5) - 10.0, percentile(handOverMs, 0.99) - 10.0);
    }
    std::printf(
        "playback, arrival to speaker: mix queue p50 %.1f ms, p99 %.1f ms; sink buffer p50 %.1f "
        "ms, p99 %.1f ms; together p50 %.1f ms (aim <= 30), p99 %.1f ms (aim <= 60)\n",
        percentile(queueMs, 0.5), percentile(queueMs, 0.99), percentile(sinkMs, 0.5),
        percentile(sinkMs, 0.99), percentile(queueMs, 0.5) + percentile(sinkMs, 0.5),
        percentile(queueMs, 0.99) + percentile(sinkMs, 0.99));
    return 0;
}
