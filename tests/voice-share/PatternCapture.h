#pragma once

#include "share/DisplayCapture.h"

#include <QColor>
#include <atomic>
#include <thread>

namespace zarimok::test {

// A display capture that needs no screen: the user "picks" at once, and a thread of its
// own delivers a picture of four coloured quarters at the asked frame rate and a steady
// stereo tone in 10 ms chunks, as a real capture's threads would.
class PatternCapture : public DisplayCapture
{
    Q_OBJECT

public:
    static constexpr double kTone = 660.0;
    // Top left, top right, bottom left, bottom right.
    static inline const QColor kQuarters[4] = {QColor(220, 30, 30), QColor(30, 200, 40),
                                               QColor(30, 40, 220), QColor(240, 240, 240)};

    explicit PatternCapture(QSize size)
        : m_size(size)
    {
    }
    ~PatternCapture() override;

    void setConsumer(DisplayCaptureConsumer *consumer) override { m_consumer.store(consumer); }
    void start(const DisplayCaptureRequest &request) override;
    void stop() override;
    bool hasVideo() const override { return true; }
    bool hasAudio() const override { return true; }
    DisplaySurface surface() const override { return DisplaySurface::Monitor; }

    int framesSent() const { return m_framesSent.load(); }

private:
    void run(int frameRate);

    QSize m_size;
    std::atomic<DisplayCaptureConsumer *> m_consumer{nullptr};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_framesSent{0};
    std::thread m_thread;
};

class PatternCaptureFactory : public DisplayCaptureFactory
{
public:
    explicit PatternCaptureFactory(QSize size)
        : m_size(size)
    {
    }
    std::unique_ptr<DisplayCapture> createCapture() override;

private:
    QSize m_size;
};

} // namespace zarimok::test
