#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSignalSpy>

namespace zarimok::bench {

template <typename Change> double timedFrame(QQuickWindow *window, Change change)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    QElapsedTimer timer;
    timer.start();
    change();
    window->update();
    if (swapped.isEmpty() && !swapped.wait(1000))
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace zarimok::bench
