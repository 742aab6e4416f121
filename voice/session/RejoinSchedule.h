#pragma once

#include "GatewayClient.h"
#include "RetryTimer.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zarimok {

// The timers a voice session runs on; any left empty is a real one. Replaceable so that
// the schedule and the limits are checked without waiting for real seconds.
struct VoiceTimers
{
    std::unique_ptr<RetryTimer> rejoin;       // the pause before the next join attempt
    std::unique_ptr<RetryTimer> giveUp;       // ends the attempts to get back
    std::unique_ptr<RetryTimer> connectLimit; // ends a connect that takes too long
};

// When to join a room again after the media server was lost: the gateway's schedule
// (800 ms, doubling to 8 s) for at most two minutes from the loss, then never again.
class RejoinSchedule
{
public:
    static constexpr std::chrono::milliseconds firstDelay = GatewayClient::firstRetryDelay;
    static constexpr std::chrono::milliseconds maxDelay = GatewayClient::maxRetryDelay;
    static constexpr std::chrono::milliseconds giveUpAfter{std::chrono::minutes(2)};

    RejoinSchedule(std::unique_ptr<RetryTimer> pause, std::unique_ptr<RetryTimer> window);

    // Opens the two-minute window, unless one is open; `expired` runs once when it closes.
    void begin(std::function<void()> expired);
    // Runs `attempt` after the next pause of the schedule.
    void scheduleNext(std::function<void()> attempt);
    // Closes the window and forgets the pending attempt; the next loss starts over.
    void stop();
    bool isOpen() const { return m_open; }

private:
    std::unique_ptr<RetryTimer> m_pause;
    std::unique_ptr<RetryTimer> m_window;
    std::chrono::milliseconds m_nextDelay = firstDelay;
    bool m_open = false;
};

} // namespace zarimok
