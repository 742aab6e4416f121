#pragma once

// Where a process's CPU goes, thread by thread, for the call cost benchmark's split.

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <map>
#include <unistd.h>

namespace zarimok::bench {

// Nanoseconds each thread of this process has run so far, by thread id, with its name.
struct ThreadTimes
{
    std::map<qint64, std::pair<QString, std::int64_t>> threads;

    static ThreadTimes now()
    {
        ThreadTimes times;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
            QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
            if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly))
                continue;
            // The first figure is the time on a CPU, to the nanosecond.
            const qint64 ns = schedstat.readAll().split(' ').value(0).toLongLong();
            times.threads[tid.toLongLong()] = {QString::fromUtf8(comm.readAll().trimmed()), ns};
        }
        return times;
    }
};

// The CPU between two readings `seconds` apart, in percent of a core: the program's own
// threads (its audio thread and its event loop), the sound server's client loop, and the
// rest, which are the SDK's (its runtime, the media engine, the encoder).
struct CpuSplit
{
    double ours = 0;
    double sound = 0;
    double sdk = 0;

    static CpuSplit between(const ThreadTimes &before, const ThreadTimes &after, double seconds)
    {
        CpuSplit split;
        const qint64 mainThread = getpid();
        for (const auto &[tid, entry] : after.threads) {
            const auto it = before.threads.find(tid);
            const std::int64_t ns =
                entry.second - (it != before.threads.end() ? it->second.second : 0);
            const double percent = 100.0 * double(ns) / 1e9 / seconds;
            if (tid == mainThread || entry.first == QLatin1String("voice audio"))
                split.ours += percent;
            else if (entry.first == QLatin1String("threaded-ml"))
                split.sound += percent;
            else
                split.sdk += percent;
        }
        return split;
    }
};

} // namespace zarimok::bench
