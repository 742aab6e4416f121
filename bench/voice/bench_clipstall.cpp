// Prints how long the first meme clip and the first join cue hold the UI thread, with the
// clips opened on demand (the reference) and opened ahead by primeAudioOutput, each in a
// fresh process next to a private PulseAudio daemon with a null sink. Also prints the
// longest turn of the event loop while the clips are opened ahead: the worst frame a user
// could see drop then.

#include "BesideSoundServer.h"
#include "cues/Cues.h"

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

// One fresh process: prints "<meme ms> <join ms> <longest turn ms>".
int measure(bool prepared)
{
    double longest = 0;
    if (prepared) {
        zarimok::primeAudioOutput();
        longest = longestTurn(3000);
    }
    const double meme = timed([] { zarimok::playMemeClip(QStringLiteral("karakopek")); });
    longestTurn(500);
    const double join = timed([] { zarimok::playJoinCue(); });
    longestTurn(500);
    std::printf("%.2f %.2f %.2f\n", meme, join, longest);
    return 0;
}

struct Figures
{
    std::vector<double> meme, join, longest;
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
    double meme = 0, join = 0, longest = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &meme, &join,
                    &longest) != 3)
        return false;
    into.meme.push_back(meme);
    into.join.push_back(join);
    into.longest.push_back(longest);
    return true;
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
    std::printf("clip stalls on the UI thread, medians of %d fresh processes each\n", kRounds);
    std::printf("  first playMemeClip: %.1f ms opened on demand, %.1f ms opened ahead "
                "(ratio %.2f)\n",
                median(cold.meme), median(prepared.meme),
                median(prepared.meme) / std::max(0.01, median(cold.meme)));
    std::printf("  first playJoinCue:  %.1f ms opened on demand, %.1f ms opened ahead "
                "(ratio %.2f)\n",
                median(cold.join), median(prepared.join),
                median(prepared.join) / std::max(0.01, median(cold.join)));
    std::printf("  longest event-loop turn while opening ahead: %.1f ms (one frame: 16.7 ms)\n",
                median(prepared.longest));
    return 0;
}
