// Prints how long the first meme clip and the first join cue hold the UI thread, with the
// clips opened on demand and opened ahead by primeAudioOutput, each in a fresh process next
// to a private PulseAudio daemon with a null sink, and the longest turn of the event loop
// meanwhile (the worst frame a user could see drop) against that of a bare event loop in
// the same process.

#include "BesideSoundServer.h"
#include "cues/ClipPlayers.h"
#include "cues/SharedAudioOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

template <typename Call> double timed(Call call)
{
    QElapsedTimer timer;
    timer.start();
    call();
    return msSince(timer);
}

// Runs the event loop for `ms` and answers its longest turn, measured between the ticks of
// a 1 ms timer.
double longestTurn(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticks.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(longest) / 1e6;
}

// One fresh process: prints "<bare> <priming> <meme call> <meme turn> <join call> <join turn>",
// each in ms: the longest turn of a bare event loop (the reference), the longest turn while
// the clips open ahead (0 when they open on demand), how long each first call holds the UI
// thread and the longest turn in the half second after it, while its clip opens and starts.
int measure(bool prepared)
{
    const double bare = longestTurn(1000);
    double priming = 0;
    if (prepared) {
        zarimok::primeAudioOutput();
        priming = longestTurn(3000);
    }
    const double memeCall = timed([] { zarimok::playMemeClip(QStringLiteral("karakopek")); });
    const double memeTurn = longestTurn(500);
    const double joinCall = timed([] { zarimok::playJoinCue(); });
    const double joinTurn = longestTurn(500);
    std::printf("%.2f %.2f %.2f %.2f %.2f %.2f\n", bare, priming, memeCall, memeTurn, joinCall,
                joinTurn);
    return 0;
}

struct Figures
{
    std::vector<double> bare, priming, memeCall, memeTurn, joinCall, joinTurn;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool runOnce(const QString &mode, Figures &into)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode});
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return false;
    double f[6] = {};
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf %lf %lf", &f[0],
                    &f[1], &f[2], &f[3], &f[4], &f[5]) != 6)
        return false;
    into.bare.push_back(f[0]);
    into.priming.push_back(f[1]);
    into.memeCall.push_back(f[2]);
    into.memeTurn.push_back(f[3]);
    into.joinCall.push_back(f[4]);
    into.joinTurn.push_back(f[5]);
    return true;
}

void printAgainstBare(const char *what, double ms, double bare)
{
    std::printf("  %-44s %7.1f ms (%.1f x the bare loop's)\n", what, ms, ms / std::max(0.01, bare));
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = runBesideSoundServer(argc, argv, "clip stalls"))
        return *status;

    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        return measure(arguments.at(1) == u"prepared");

    constexpr int kRounds = 5;
    Figures cold, prepared;
    for (int round = 0; round < kRounds; ++round) {
        if (!runOnce(QStringLiteral("cold"), cold) ||
            !runOnce(QStringLiteral("prepared"), prepared)) {
            std::printf("clip stalls: a measuring process failed\n");
            return 1;
        }
    }
    std::vector<double> bares = cold.bare;
    bares.insert(bares.end(), prepared.bare.begin(), prepared.bare.end());
    const double bare = median(bares);
    std::printf("clip stalls on the UI thread, medians of %d fresh processes each; one frame "
                "is 16.7 ms\n",
                kRounds);
    std::printf("  %-44s %7.1f ms\n", "longest turn of a bare event loop:", bare);
    printAgainstBare("longest turn while the clips open ahead:", median(prepared.priming), bare);
    std::printf("  opened ahead (primeAudioOutput first):\n");
    printAgainstBare("first playMemeClip call:", median(prepared.memeCall), bare);
    printAgainstBare("longest turn while it starts:", median(prepared.memeTurn), bare);
    printAgainstBare("first playJoinCue call:", median(prepared.joinCall), bare);
    printAgainstBare("longest turn while it starts:", median(prepared.joinTurn), bare);
    std::printf("  opened on demand (no priming):\n");
    printAgainstBare("first playMemeClip call:", median(cold.memeCall), bare);
    printAgainstBare("longest turn while it opens and starts:", median(cold.memeTurn), bare);
    printAgainstBare("first playJoinCue call:", median(cold.joinCall), bare);
    printAgainstBare("longest turn while it opens and starts:", median(cold.joinTurn), bare);
    return 0;
}
