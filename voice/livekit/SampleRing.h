#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarimok::livekit {

// A single-producer, single-consumer ring of 16-bit samples: one thread writes,
// another reads, neither waits. A write that does not fit keeps what fits.
class SampleRing
{
public:
    explicit SampleRing(size_t capacity)
        : m_buffer(capacity + 1)
    {
    }

    size_t capacity() const { return m_buffer.size() - 1; }

    size_t available() const
    {
        const size_t w = m_write.load(std::memory_order_acquire);
        const size_t r = m_read.load(std::memory_order_acquire);
        return (w + m_buffer.size() - r) % m_buffer.size();
    }

    // Producer side. Answers how many samples were stored.
    size_t write(const int16_t *samples, size_t count)
    {
        const size_t w = m_write.load(std::memory_order_relaxed);
        const size_t r = m_read.load(std::memory_order_acquire);
        const size_t free = (r + m_buffer.size() - w - 1) % m_buffer.size();
        const size_t n = count < free ? count : free;
        for (size_t i = 0; i < n; ++i)
            m_buffer[(w + i) % m_buffer.size()] = samples[i];
        m_write.store((w + n) % m_buffer.size(), std::memory_order_release);
        return n;
    }

    // Consumer side. Answers how many samples were taken.
    size_t read(int16_t *out, size_t count)
    {
        const size_t r = m_read.load(std::memory_order_relaxed);
        const size_t w = m_write.load(std::memory_order_acquire);
        const size_t have = (w + m_buffer.size() - r) % m_buffer.size();
        const size_t n = count < have ? count : have;
        for (size_t i = 0; i < n; ++i)
            out[i] = m_buffer[(r + i) % m_buffer.size()];
        m_read.store((r + n) % m_buffer.size(), std::memory_order_release);
        return n;
    }

    // Consumer side: forgets the oldest samples.
    size_t skip(size_t count)
    {
        const size_t r = m_read.load(std::memory_order_relaxed);
        const size_t w = m_write.load(std::memory_order_acquire);
        const size_t have = (w + m_buffer.size() - r) % m_buffer.size();
        const size_t n = count < have ? count : have;
        m_read.store((r + n) % m_buffer.size(), std::memory_order_release);
        return n;
    }

private:
    std::vector<int16_t> m_buffer;
    std::atomic<size_t> m_write{0};
    std::atomic<size_t> m_read{0};
};

} // namespace zarimok::livekit
