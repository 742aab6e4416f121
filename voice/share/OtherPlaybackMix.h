#pragma once

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

struct pa_context;
struct pa_sink_input_info;
struct pa_stream;

namespace zarimok {

// The sound that every other program plays on one output, summed: each of the output's
// streams is recorded on its own (PulseAudio's per-stream monitor), and the streams of
// this process (cues, clips, the voices and shares it plays) are left out, so a share's
// sound carries what the user shares and none of what the room already hears.
//
// Lives on the sound server's loop thread: create, use and destroy it there or with the
// loop's lock held.
class OtherPlaybackMix
{
public:
    // `sinkIndex` and `monitorSource` name the output whose streams are recorded.
    OtherPlaybackMix(pa_context *context, std::uint32_t sinkIndex, QByteArray monitorSource);
    ~OtherPlaybackMix();
    OtherPlaybackMix(const OtherPlaybackMix &) = delete;
    OtherPlaybackMix &operator=(const OtherPlaybackMix &) = delete;

    // Follows the output's streams from now on: those playing already and those to come.
    void start();
    // Adds the next `frameCount` interleaved stereo frames of the others' sound into `out`.
    void mixInto(std::int16_t *out, int frameCount);

    // How many streams are being recorded (for inspection).
    std::size_t recordedStreams() const { return m_inputs.size(); }

private:
    struct Input
    {
        OtherPlaybackMix *owner = nullptr;
        std::uint32_t index = 0;
        pa_stream *stream = nullptr;
        std::deque<std::int16_t> pending; // interleaved stereo
        bool primed = false;
    };

    static void sinkInputEvent(pa_context *context, int type, std::uint32_t index, void *self);
    static void sinkInputInfo(pa_context *context, const pa_sink_input_info *info, int eol,
                              void *self);
    static void inputReadable(pa_stream *stream, std::size_t bytes, void *input);
    void consider(const pa_sink_input_info &info);
    void record(std::uint32_t index);
    void drop(std::uint32_t index);

    pa_context *m_context;
    std::uint32_t m_sinkIndex;
    QByteArray m_monitorSource;
    QByteArray m_ownProcess;
    std::map<std::uint32_t, std::unique_ptr<Input>> m_inputs;
};

} // namespace zarimok
