/*
 * Creates one thread and a root object on it at first use, and takes both down in a post routine
 * run as the application object is destroyed.
 */
#include "AudioThread.h"

#include <QCoreApplication>
#include <QThread>

namespace zarimok {
namespace {

QThread *s_thread = nullptr;
QObject *s_root = nullptr;

void stopAudioThread()
{
    if (!s_thread)
        return;
    QObject *root = s_root;
    // Must come before quit(): the call waits for the thread's event loop to run the deletion.
    QMetaObject::invokeMethod(
        root, [root] { delete root; }, Qt::BlockingQueuedConnection);
    s_root = nullptr;
    s_thread->quit();
    s_thread->wait();
    delete s_thread;
    s_thread = nullptr;
}

} // namespace

QThread *audioThread()
{
    if (!s_thread) {
        s_thread = new QThread;
        s_thread->setObjectName(QStringLiteral("zarimok audio"));
        s_root = new QObject;
        s_root->moveToThread(s_thread);
        s_thread->start(QThread::TimeCriticalPriority);
        qAddPostRoutine(stopAudioThread);
    }
    return s_thread;
}

QObject *audioThreadRoot()
{
    audioThread();
    return s_root;
}

} // namespace zarimok
