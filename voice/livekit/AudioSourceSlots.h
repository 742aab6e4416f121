#pragma once

#include "FfiClient.h"
#include "PlaybackMix.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace zarimok::livekit {

// How much sound the microphone's SDK audio source queues before it is sent, in
// milliseconds, and the slots that covers: its queue and a few frames on their way into
// it. A frame beyond that finds the source full and is dropped rather than delayed.
inline constexpr int kSourceQueueMs = 50;
inline constexpr int kMicSourceSlots = kSourceQueueMs / 10 + 6;

// 10 ms frames on their way into an SDK audio source. The SDK reads the samples after the
// request returns, until its completion arrives: each frame waits in a slot of its own
// until then. Used from one capture thread.
// Slots: more than the source's queue holds, in frames (the default covers a 1 s queue).
template <int Channels, int Slots = 128> class AudioSourceSlots
{
public:
    static constexpr int kValues = kFrameSamples * Channels;

    // A free slot to fill, or null while every slot waits for the SDK (its queue is full).
    std::int16_t *next()
    {
        Slot &slot = (*m_slots)[m_next];
        if (slot.busy.load(std::memory_order_acquire))
            return nullptr;
        m_next = (m_next + 1) % kSlots;
        m_filled = &slot;
        return slot.samples.data();
    }

    // Hands the slot last given by next() to the source.
    void send(FfiClient *client, std::uint64_t sourceHandle)
    {
        Slot &slot = *m_filled;
        const std::uint64_t asyncId = client->nextAsyncId();
        slot.busy.store(true, std::memory_order_release);
        client->expectCaptureDone(asyncId, [slots = m_slots, &slot] {
            slot.busy.store(false, std::memory_order_release);
        });
        proto::FfiRequest request;
        auto *capture = request.mutable_capture_audio_frame();
        capture->set_source_handle(sourceHandle);
        capture->set_request_async_id(asyncId);
        auto *buffer = capture->mutable_buffer();
        buffer->set_data_ptr(reinterpret_cast<std::uint64_t>(slot.samples.data()));
        buffer->set_num_channels(Channels);
        buffer->set_sample_rate(kVoiceSampleRate);
        buffer->set_samples_per_channel(kFrameSamples);
        if (!client->request(request))
            slot.busy.store(false, std::memory_order_release);
    }

private:
    struct Slot
    {
        std::array<std::int16_t, kValues> samples{};
        std::atomic<bool> busy{false};
    };
    static constexpr int kSlots = Slots;

    // Shared with the completions, which may arrive after the owner is gone.
    std::shared_ptr<std::array<Slot, kSlots>> m_slots =
        std::make_shared<std::array<Slot, kSlots>>();
    int m_next = 0;
    Slot *m_filled = nullptr;
};

} // namespace zarimok::livekit
