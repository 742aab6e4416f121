// What watching for an echo path costs the microphone's thread per 10 ms frame, while
// others are played and the microphone does not hear them (the search never ends) and
// while it does (one check every half second).
#include "BenchFigures.h"
#include "KnownSound.h"
#include "livekit/EchoPathWatch.h"

#include <cstdio>

using namespace zarimok;
using namespace zarimok::bench;

namespace {

void run(const char *what, float echoLevel)
{
    constexpr int kFrame = livekit::EchoPathWatch::kFrameSamples;
    constexpr int kFrames = 1000; // 10 s
    const std::vector<std::int16_t> played = test::voiceLike(kFrames * kFrame, 1);
    const std::vector<std::int16_t> user = test::music(kFrames * kFrame);
    livekit::EchoPathWatch watch;
    std::vector<double> costs;
    std::vector<std::int16_t> mic(static_cast<std::size_t>(kFrame));
    for (int k = 0; k < kFrames; ++k) {
        watch.played(played.data() + std::size_t(k) * kFrame, nowNs());
        for (int i = 0; i < kFrame; ++i) {
            const int echoAt = (k - 6) * kFrame + i;
            mic[std::size_t(i)] =
                std::int16_t(user[std::size_t(k * kFrame + i)] / 4 +
                             (echoAt >= 0 ? echoLevel * played[std::size_t(echoAt)] : 0.0f));
        }
        const std::int64_t start = nowNs();
        watch.captured(mic.data(), start);
        costs.push_back(double(nowNs() - start) / 1e6);
    }
    double sum = 0;
    for (double c : costs)
        sum += c;
    std::printf("%s: echo path %s; per frame mean %.3f ms, p99 %.3f ms, worst %.3f ms\n", what,
                watch.echoPath() ? "found" : "none", sum / double(costs.size()),
                percentile(costs, 0.99), percentile(costs, 1.0));
}

} // namespace

int main()
{
    run("headphones", 0.0f);
    run("loudspeakers", 0.5f);
    return 0;
}
