#pragma once

#include "DisplayCapture.h"

#include <mutex>

namespace zarimok {

// The consumer of a running capture, shared between the UI thread that sets it and the
// capture threads that deliver to it. A delivery holds the slot, so once set() returns
// the previous consumer receives nothing more and may be destroyed.
class ConsumerSlot
{
public:
    void set(DisplayCaptureConsumer *consumer);
    void deliver(const CapturedVideoFrame &frame);
    void deliver(const CapturedAudioChunk &chunk);

private:
    std::mutex m_mutex;
    DisplayCaptureConsumer *m_consumer = nullptr;
};

} // namespace zarimok
