#pragma once

#include "X11ShareSources.h"

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace zarimok {

class ConsumerSlot;

// Captures one screen or window of the X display on its own thread, through shared-memory
// images: a window from its composited pixmap when the server composites (so that windows
// over it do not show), else from its area of the screen. Paced at `frameRate` at most.
//
// The handlers run on the grabber's thread; the owner posts them where it needs them.
class X11FrameGrabber
{
public:
    struct Handlers
    {
        std::function<void()> running;
        std::function<void(const QString &reason)> failed;
        // The window was destroyed or withdrawn, the screen removed, the display closed.
        std::function<void()> ended;
    };

    X11FrameGrabber(const ShareSource &source, int frameRate, ConsumerSlot &slot, Handlers handlers);
    // Stops the thread and waits for it; no handler runs afterwards.
    ~X11FrameGrabber();

    void start();

private:
    struct Session;
    void run();

    ShareSource m_source;
    int m_frameRate;
    ConsumerSlot &m_slot;
    Handlers m_handlers;
    int m_wakePipe[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace zarimok
