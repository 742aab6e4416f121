// Prints what a screen share costs on our side of the SDK:
//  - capture to publish: a 1080p BGRA frame handed to the SDK's video source (which turns
//    it into its own buffer during the call), per frame at 30 frames a second, p50 and p99,
//    and the CPU that takes; the same run's reference is a bare copy of the frame;
//  - the share audio cleaner: how much weaker a played voice comes out of a capture of
//    the system's sound, in dB, and its cost per 10 ms chunk against a bare pass.
#include "BenchFigures.h"
#include "KnownSound.h"
#include "livekit/FfiClient.h"
#include "livekit/ShareSources.h"
#include "share/PlayedSoundSubtractor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

using namespace zarimok;
using namespace zarimok::livekit;
using namespace zarimok::test;

using namespace zarimok::bench;

namespace {

void captureToPublish(FfiClient *client)
{
    const QSize size(1920, 1080);
    std::vector<std::uint8_t> picture(size_t(size.width()) * size_t(size.height()) * 4);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = std::uint8_t((i * 7) ^ (i >> 11));
    std::vector<std::uint8_t> copy(picture.size());
    ShareVideoSource source(client, size, 30);
    if (!source.handle()) {
        std::printf("capture to publish: the SDK refused a video source\n");
        return;
    }
    constexpr int kFrames = 150; // 5 s at 30 frames a second
    std::vector<double> pushMs;
    std::vector<double> copyMs;
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBefore = cpuSeconds();
    for (int n = 0; n < kFrames; ++n) {
        std::this_thread::sleep_until(begin + std::chrono::microseconds(33333) * n);
        QElapsedTimer t;
        t.start();
        source.push({picture.data(), size, size.width() * 4, std::int64_t(n) * 33333});
        pushMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double cpu = cpuSeconds() - cpuBefore;
    for (int n = 0; n < kFrames; ++n) {
        QElapsedTimer t;
        t.start();
        std::memcpy(copy.data(), picture.data(), picture.size());
        copyMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double p50 = percentile(pushMs, 0.5);
    const double ref = std::max(percentile(copyMs, 0.5), 1e-6);
    std::printf("capture to publish, 1080p at 30 fps: p50 %.2f ms, p99 %.2f ms per frame; "
                "bare copy of the frame %.2f ms, ratio %.1f x; CPU %.0f %% of one core\n",
                p50, percentile(pushMs, 0.99), ref, p50 / ref, 100 * cpu / wall);
}

void cleaner()
{
    constexpr int kRate = 48000;
    constexpr int kChunk = 480;
    constexpr int kDelay = 4321;
    const int total = 6 * kRate;
    const std::vector<std::int16_t> voice = voiceLike(total, 3);
    KnownPlayback played(voice);
    PlayedSoundSubtractor subtractor;
    const PlayedSoundSubtractor::Voice voices[] = {{&played, 1.0f}};
    double in = 0;
    double left = 0;
    std::vector<double> processMs;
    std::vector<double> passMs;
    std::vector<std::int16_t> chunk(kChunk * 2);
    volatile std::int64_t sink = 0;
    for (int at = 0; at < total; at += kChunk) {
        played.m_end = at + kChunk - kDelay + 1920;
        for (int f = 0; f < kChunk; ++f) {
            const int p = at + f - kDelay;
            chunk[size_t(2 * f)] = chunk[size_t(2 * f + 1)] = p >= 0 ? voice[size_t(p)] : 0;
        }
        const std::vector<std::int16_t> captured = chunk;
        QElapsedTimer t;
        t.start();
        subtractor.process(chunk.data(), kChunk, 2, voices);
        processMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        std::int64_t sum = 0;
        for (std::int16_t s : captured)
            sum += s;
        sink = sink + sum;
        passMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (at < 2 * kRate)
            continue;
        for (size_t i = 0; i < chunk.size(); ++i) {
            in += double(captured[i]) * captured[i];
            left += double(chunk[i]) * chunk[i];
        }
    }
    const double p50 = percentile(processMs, 0.5);
    const double ref = std::max(percentile(passMs, 0.5), 1e-6);
    std::printf("share audio cleaner: a played voice comes out %.1f dB weaker (bar: 25 dB); "
                "per 10 ms chunk p50 %.3f ms, p99 %.3f ms (with the delay measured again every "
                "0.5 s); bare pass %.4f ms, ratio %.0f x\n",
                10 * std::log10(in / std::max(1.0, left)), p50, percentile(processMs, 0.99), ref,
                p50 / ref);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString why;
    FfiClient *client = FfiClient::instance(&why);
    if (client)
        captureToPublish(client);
    else
        std::printf("capture to publish: the SDK could not be loaded: %s\n", qPrintable(why));
    cleaner();
    return 0;
}
