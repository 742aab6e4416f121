#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarimok::livekit {

// A single-producer, single-consumer ring of 16-bit samples: one thread writes,
// another reads, neither waits. write() keeps what fits; overwrite() makes room by
// forgetting the oldest samples, so a consumer that stalls finds the newest sound when
// it wakes. The read position moves by compare-and-swap on both sides for that: a
// consumer whose samples were overwritten while it copied them reads again.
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

    // Producer side: stores all of the newest capacity() samples of count, forgetting the
    // oldest queued ones to make room. Answers how many queued samples were forgotten.
    size_t overwrite(const int16_t *samples, size_t count)
    {
        if (count > capacity()) {
            samples += count - capacity();
            count = capacity();
        }
        const size_t size = m_buffer.size();
        const size_t w = m_write.load(std::memory_order_relaxed);
        size_t r = m_read.load(std::memory_order_acquire);
        size_t dropped = 0;
        for (;;) {
            const size_t free = (r + size - w - 1) % size;
            if (free >= count)
                break;
            dropped = count - free;
            if (m_read.compare_exchange_weak(r, (r + dropped) % size, std::memory_order_acq_rel))
                break;
            dropped = 0;
        }
        for (size_t i = 0; i < count; ++i)
            m_buffer[(w + i) % size] = samples[i];
        m_write.store((w + count) % size, std::memory_order_release);
        return dropped;
    }

    // Consumer side. Answers how many samples were taken.
    size_t read(int16_t *out, size_t count) { return take(out, count); }

    // Consumer side: forgets the oldest samples.
    size_t skip(size_t count) { return take(nullptr, count); }

private:
    size_t take(int16_t *out, size_t count)
    {
        const size_t size = m_buffer.size();
        size_t r = m_read.load(std::memory_order_acquire);
        for (;;) {
            const size_t w = m_write.load(std::memory_order_acquire);
            const size_t have = (w + size - r) % size;
            const size_t n = count < have ? count : have;
            for (size_t i = 0; out && i < n; ++i)
                out[i] = m_buffer[(r + i) % size];
            // Fails when the producer forgot samples meanwhile: r is then the new start.
            if (m_read.compare_exchange_strong(r, (r + n) % size, std::memory_order_acq_rel))
                return n;
        }
    }

    std::vector<int16_t> m_buffer;
    std::atomic<size_t> m_write{0};
    std::atomic<size_t> m_read{0};
};

} // namespace zarimok::livekit
