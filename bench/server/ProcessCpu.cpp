/*
 * Reads CPU time and load from Linux's /proc and sets core affinity through sched_setaffinity. CPU
 * figures are running totals, so a caller samples before and after an interval and divides the
 * difference by its length. A /proc file that cannot be opened reads as empty, which the parsers
 * turn into 0 seconds or "unknown" instead of an error.
 */
#include "ProcessCpu.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sched.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::bench {

namespace {

cpu_set_t toCpuSet(const CoreSet &set)
{
    cpu_set_t cpus;
    // A local cpu_set_t starts with indeterminate bits, so it is cleared before cores are added.
    CPU_ZERO(&cpus);
    for (const int core : set.cores)
        CPU_SET(core, &cpus);
    return cpus;
}

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// utime and stime of a /proc/PID/stat line; the command name may hold spaces, so the fields
// are counted from its closing parenthesis.
double statCpuSeconds(const QByteArray &stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    // Skipping ") " puts field n at index n - 3, so utime (14) is at 11 and stime (15) at 12.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 3 of the line is the first after the name: utime and stime are fields 14 and 15.
    if (fields.size() < 13)
        return 0;
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    // At 100 ticks per second, 250 user and 50 system ticks give 3.0 seconds.
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / ticks;
}

} // namespace

CoreSet CoreSet::parse(const QString &text)
{
    CoreSet set;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList range = part.split(u'-');
        const int first = range.first().toInt();
        const int last = range.size() > 1 ? range.at(1).toInt() : first;
        // "0-2,7" yields 0, 1, 2, 7; a reversed range such as "3-1" adds nothing.
        for (int core = first; core <= last; ++core)
            set.cores.append(core);
    }
    return set;
}

QString CoreSet::toString() const
{
    QStringList parts;
    for (qsizetype i = 0; i < cores.size();) {
        qsizetype j = i;
        // Only adjacent ascending entries join: 0, 1, 2, 7 becomes "0-2,7".
        while (j + 1 < cores.size() && cores.at(j + 1) == cores.at(j) + 1)
            ++j;
        parts.append(i == j ? QString::number(cores.at(i))
                            : u"%1-%2"_s.arg(cores.at(i)).arg(cores.at(j)));
        i = j + 1;
    }
    return parts.join(u',');
}

bool pinProcess(qint64 pid, const CoreSet &cores)
{
    const cpu_set_t cpus = toCpuSet(cores);
    bool all = true;
    const QStringList threads =
        QDir(u"/proc/%1/task"_s.arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The call stands before `&& all` so that one refusal does not skip the remaining threads.
    for (const QString &thread : threads)
        all = ::sched_setaffinity(thread.toInt(), sizeof cpus, &cpus) == 0 && all;
    // No threads listed, as when the process is gone, counts as failure.
    return all && !threads.isEmpty();
}

bool pinThisThread(const CoreSet &cores)
{
    const cpu_set_t cpus = toCpuSet(cores);
    return ::sched_setaffinity(0, sizeof cpus, &cpus) == 0;
}

double processCpuSeconds(qint64 pid)
{
    return statCpuSeconds(readProcFile(u"/proc/%1/stat"_s.arg(pid)));
}

double commandCpuSeconds(const QByteArray &command)
{
    double total = 0;
    const QStringList pids = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        // The kernel ends comm with a newline, hence the trim, and cuts names to 15 characters, so
        // a longer `command` matches nothing.
        if (pid.front().isDigit() && readProcFile(u"/proc/%1/comm"_s.arg(pid)).trimmed() == command)
            total += processCpuSeconds(pid.toLongLong());
    }
    return total;
}

QString loadAverages()
{
    const QList<QByteArray> fields = readProcFile(u"/proc/loadavg"_s).split(' ');
    if (fields.size() < 3)
        return u"unknown"_s;
    return u"%1, %2, %3"_s.arg(QString::fromLatin1(fields.at(0)), QString::fromLatin1(fields.at(1)),
                               QString::fromLatin1(fields.at(2)));
}

} // namespace zarimok::bench
