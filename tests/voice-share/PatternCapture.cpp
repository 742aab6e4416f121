/*
 * Paints one picture up front, then sends it together with a continuous sine from a thread of its
 * own until stop() clears the running flag and joins the thread. A 10 ms tick paces the loop: with
 * a consumer set, each tick sends one sound chunk, and also a video frame when one is due. Ticks
 * without a consumer send nothing, and the tone pauses with them.
 */
#include "PatternCapture.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace zarimok::test {

PatternCapture::~PatternCapture()
{
    stop();
}

void PatternCapture::start(const DisplayCaptureRequest &request)
{
    // Set before the thread exists, or run() could read false and end at once.
    m_running.store(true);
    m_thread = std::thread([this, rate = request.idealFrameRate] { run(rate); });
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT started(); }, Qt::QueuedConnection);
}

void PatternCapture::stop()
{
    m_running.store(false);
    if (m_thread.joinable())
        m_thread.join();
}

void PatternCapture::run(int frameRate)
{
    const int width = m_size.width();
    const int height = m_size.height();
    std::vector<std::uint8_t> picture(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The lower half adds 2 and the right half adds 1, so the bottom right quarter is
            // index 3.
            const QColor &c = kQuarters[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
            std::uint8_t *p =
                picture.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            p[0] = std::uint8_t(c.blue());
            p[1] = std::uint8_t(c.green());
            p[2] = std::uint8_t(c.red());
            p[3] = 255;
        }
    }
    constexpr int kChunk = 480;
    std::vector<std::int16_t> sound(kChunk * 2);
    std::int64_t sample = 0;
    const auto begin = std::chrono::steady_clock::now();
    const auto framePeriod = std::chrono::microseconds(1000000 / frameRate);
    auto nextFrame = begin;
    for (int tick = 0; m_running.load(); ++tick) {
        // Counted from the start and not from the last wake-up, so late wake-ups do not add up:
        // tick 50 is due at 500 ms whatever happened before.
        const auto due = begin + std::chrono::milliseconds(10) * tick;
        std::this_thread::sleep_until(due);
        DisplayCaptureConsumer *consumer = m_consumer.load();
        if (!consumer)
            continue;
        // The sample counter runs on across chunks, which keeps the sine free of jumps at their
        // borders.
        for (int i = 0; i < kChunk; ++i, ++sample) {
            const auto v = std::int16_t(
                8000 * std::sin(2 * std::numbers::pi * kTone * double(sample) / 48000));
            sound[std::size_t(2 * i)] = sound[std::size_t(2 * i + 1)] = v;
        }
        consumer->audioChunk({sound.data(), kChunk, 48000, 2});
        // A frame goes out on the first tick at or after its time: at 30 frames a second that is
        // 0, 40, 70 and 100 ms.
        if (std::chrono::steady_clock::now() >= nextFrame) {
            nextFrame += framePeriod;
            const auto us =
                std::chrono::duration_cast<std::chrono::microseconds>(due - begin).count();
            consumer->videoFrame({picture.data(), m_size, width * 4, us});
            m_framesSent.fetch_add(1);
        }
    }
}

std::unique_ptr<DisplayCapture> PatternCaptureFactory::createCapture()
{
    return std::make_unique<PatternCapture>(m_size);
}

} // namespace zarimok::test
