#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zarimok {

// The one-shot timer behind the gateway's reconnect schedule. An interface so that the
// schedule can be checked without waiting for real seconds.
class RetryTimer
{
public:
    virtual ~RetryTimer() = default;

    // Runs `fire` once after `delay`, replacing any timer already started.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

// The real timer, on the calling thread's event loop.
std::unique_ptr<RetryTimer> makeRetryTimer();

} // namespace zarimok
