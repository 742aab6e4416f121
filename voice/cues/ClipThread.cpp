/*
 * Starts a thread with a host object at first use and sends tasks to it, or to the UI thread,
 * through the event loop of the object they are addressed to.
 */
#include "ClipThread.h"

#include <QCoreApplication>
#include <QThread>

namespace zarimok {
namespace {

struct ClipThread
{
    QThread thread;
    // Lives on the thread; the players are its children.
    QObject *host = nullptr;
};

ClipThread *s_clipThread = nullptr;

// At exit, before the media system goes: the players are deleted on their own thread.
void endClipThread()
{
    // The blocking call needs a running event loop, so it comes before quit().
    QMetaObject::invokeMethod(
        s_clipThread->host, [] { qDeleteAll(s_clipThread->host->children()); },
        Qt::BlockingQueuedConnection);
    s_clipThread->thread.quit();
    s_clipThread->thread.wait();
    // The host goes only after wait(), when its thread can no longer be running anything on it.
    delete s_clipThread->host;
    delete s_clipThread;
    s_clipThread = nullptr;
}

} // namespace

QObject *clipThreadHost()
{
    if (!s_clipThread) {
        s_clipThread = new ClipThread;
        s_clipThread->thread.setObjectName(QStringLiteral("zarimok-clips"));
        s_clipThread->host = new QObject;
        s_clipThread->host->moveToThread(&s_clipThread->thread);
        s_clipThread->thread.start();
        qAddPostRoutine(endClipThread);
    }
    return s_clipThread->host;
}

void postToClipThread(std::function<void()> task)
{
    QMetaObject::invokeMethod(clipThreadHost(), std::move(task), Qt::QueuedConnection);
}

void runOnClipThread(const std::function<void()> &task)
{
    // The wait lets a task write its result into the caller's local variables by reference.
    QMetaObject::invokeMethod(clipThreadHost(), task, Qt::BlockingQueuedConnection);
}

void postToUiThread(std::function<void()> task)
{
    // The application object lives on the UI thread, so the task runs there.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

} // namespace zarimok
