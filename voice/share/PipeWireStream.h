#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

struct pw_context;
struct pw_core;
struct pw_stream;
struct pw_thread_loop;
struct spa_hook;
struct spa_pod;

namespace zarimok {

class ConsumerSlot;

// The picture of a portal screen cast: a PipeWire stream on the remote the portal opened,
// on its own thread loop, converted to BGRA and paced at `frameRate` at most.
//
// The handlers run on the stream's thread; the owner posts them where it needs them.
class PipeWireStream
{
public:
    struct Handlers
    {
        std::function<void()> running;
        std::function<void(const QString &reason)> failed;
        std::function<void()> ended;
    };

    // Takes ownership of `remoteFd`.
    PipeWireStream(int remoteFd, std::uint32_t nodeId, int frameRate, ConsumerSlot &slot, Handlers handlers);
    // Stops the thread loop; no handler runs afterwards.
    ~PipeWireStream();

    void start();

private:
    friend struct PipeWireStreamEvents;
    static void stateChanged(void *self, int oldState, int state, const char *error);
    static void paramChanged(void *self, std::uint32_t id, const spa_pod *param);
    static void process(void *self);
    static void coreError(void *self, std::uint32_t id, int seq, int res, const char *message);
    void stopped(const char *why);

    int m_remoteFd;
    std::uint32_t m_nodeId;
    int m_frameRate;
    ConsumerSlot &m_slot;
    Handlers m_handlers;
    pw_thread_loop *m_loop = nullptr;
    pw_context *m_context = nullptr;
    pw_core *m_core = nullptr;
    pw_stream *m_stream = nullptr;
    spa_hook *m_listener = nullptr;
    spa_hook *m_coreListener = nullptr;
    bool m_streaming = false;
    bool m_reported = false;
    // The negotiated picture.
    std::uint32_t m_format = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_converted;
    std::chrono::steady_clock::time_point m_nextFrame;
};

} // namespace zarimok
