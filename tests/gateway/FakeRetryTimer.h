#pragma once

#include "RetryTimer.h"

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

// Records the delays the client asks for and fires only when the test says so.
class FakeRetryTimer final : public zarimok::RetryTimer
{
public:
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        delays.push_back(delay);
        m_pending = fire;
        lastCallback = std::move(fire);
    }

    void stop() override { m_pending = {}; }

    bool isPending() const { return bool(m_pending); }

    void fire()
    {
        std::function<void()> callback = std::exchange(m_pending, {});
        if (callback)
            callback();
    }

    std::vector<std::chrono::milliseconds> delays;
    // Kept after `stop`, to play a timer that fires although it was cancelled.
    std::function<void()> lastCallback;

private:
    std::function<void()> m_pending;
};
