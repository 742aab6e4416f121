#pragma once

#include <QQuickWindow>
#include <atomic>
#include <chrono>
#include <cstdio>

// Prints "first-frame-epoch-ns <wall clock>" when the window's first frame is on screen,
// for bench/host/footprint.sh to set against the moment it started the process.
inline void reportFirstFrame(QQuickWindow *window)
{
    static std::atomic_bool reported{false};
    // Direct: frameSwapped comes from the render thread, and the figure should not include
    // the trip back to the UI thread.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            if (reported.exchange(true))
                return;
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("first-frame-epoch-ns %lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
        },
        Qt::DirectConnection);
}
