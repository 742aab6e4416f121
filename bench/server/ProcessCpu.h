#pragma once

#include <QList>
#include <QString>

namespace zarimok::bench {

// A set of cores, as taskset writes it ("0-2,7").
struct CoreSet
{
    QList<int> cores;

    static CoreSet parse(const QString &text);
    bool isEmpty() const { return cores.isEmpty(); }
    QString toString() const;
};

// Puts every thread the process has now on `cores`; threads it starts later inherit the
// affinity of the thread that starts them. False when a thread refused.
bool pinProcess(qint64 pid, const CoreSet &cores);
// The calling thread alone, and the threads and processes it starts from now on.
bool pinThisThread(const CoreSet &cores);

// CPU time a process has used so far (user and system), in seconds.
double processCpuSeconds(qint64 pid);
// The same, summed over every running process of that command name, e.g. "postgres".
double commandCpuSeconds(const QByteArray &command);

// The machine's load averages, as `uptime` prints them.
QString loadAverages();

} // namespace zarimok::bench
