#pragma once

#include "DisplayCapture.h"

#include <QImage>
#include <QList>

#include <mutex>
#include <vector>

namespace zarimok::test {

// Keeps what a capture delivers, from whichever thread it comes, and notes any delivery
// on the UI thread (which the capture must never make).
class FrameRecorder : public DisplayCaptureConsumer
{
public:
    void videoFrame(const CapturedVideoFrame &frame) override;
    void audioChunk(const CapturedAudioChunk &chunk) override;

    int frameCount() const;
    QImage lastFrame() const;
    QList<std::int64_t> frameTimes() const;
    // Interleaved stereo samples received so far.
    std::vector<std::int16_t> audio() const;
    bool deliveredOnUiThread() const;

private:
    mutable std::mutex m_mutex;
    QImage m_lastFrame;
    QList<std::int64_t> m_frameTimes;
    std::vector<std::int16_t> m_audio;
    bool m_onUiThread = false;
};

} // namespace zarimok::test
