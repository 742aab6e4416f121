/*
 * Goes through /proc/self/task, where Linux keeps a directory for each thread, named by its id,
 * and picks the threads whose policy is FIFO or round robin.
 */
#include "ThreadScheduling.h"

#include <QDir>
#include <QFile>
#include <sched.h>

namespace zarimok::test {

QStringList realtimeThreads()
{
    QStringList found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Gives -1 for a thread that has ended since the listing, which is then skipped.
        const int policy = sched_getscheduler(entry.toInt());
        if (policy != SCHED_FIFO && policy != SCHED_RR)
            continue;
        QFile comm(tasks.filePath(entry + QStringLiteral("/comm")));
        const QString name = comm.open(QIODevice::ReadOnly)
                                 ? QString::fromUtf8(comm.readAll().trimmed())
                                 : QString();
        found << QStringLiteral("%1 (%2)").arg(name, entry);
    }
    return found;
}

} // namespace zarimok::test
