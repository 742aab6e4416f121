#pragma once

#include <functional>

class QObject;

namespace zarimok {

// The thread the clip players live on. Opening a player (Qt's FFmpeg plugin loads with the
// first, and each probes its clip) takes from tens of milliseconds to most of a second; on
// this thread it never holds up a frame. It starts at first use and ends, its players with
// it, when the application object goes.

// Lives on the clip thread: what is made there is made its child, and goes with the thread.
QObject *clipThreadHost();

// Runs `task` on the clip thread, after the tasks posted before it; returns at once.
void postToClipThread(std::function<void()> task);
// Runs `task` on the clip thread and waits for it. Never call it from the clip thread.
void runOnClipThread(const std::function<void()> &task);
// Runs `task` on the UI thread; returns at once.
void postToUiThread(std::function<void()> task);

} // namespace zarimok
