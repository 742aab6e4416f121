/*
 * Stores what a capture delivers so that a test can look at it later from another thread. Both
 * callbacks write and the getters read under one mutex, and the getters return copies, so a result
 * stays unchanged while further deliveries arrive.
 */
#include "FrameRecorder.h"

#include <QCoreApplication>
#include <QThread>

namespace zarimok::test {

void FrameRecorder::videoFrame(const CapturedVideoFrame &frame)
{
    // Byte order B, G, R, A is what QImage calls ARGB32 on a little-endian machine.
    QImage image(frame.data, frame.size.width(), frame.size.height(), frame.stride, QImage::Format_ARGB32);
    const std::lock_guard lock(m_mutex);
    // The image above only wraps the frame's memory, so a deep copy is needed to outlive this
    // call.
    m_lastFrame = image.copy();
    m_frameTimes.append(frame.timestampUs);
    // Once set, the flag stays set, so a single delivery on the UI thread is remembered.
    m_onUiThread |= QThread::currentThread() == QCoreApplication::instance()->thread();
}

void FrameRecorder::audioChunk(const CapturedAudioChunk &chunk)
{
    const std::lock_guard lock(m_mutex);
    // Chunks in another format add no samples. A frame holds two samples, so 480 frames append 960
    // values.
    if (chunk.channelCount == 2 && chunk.sampleRate == 48000)
        m_audio.insert(m_audio.end(), chunk.samples, chunk.samples + chunk.frameCount * 2);
    m_onUiThread |= QThread::currentThread() == QCoreApplication::instance()->thread();
}

int FrameRecorder::frameCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_frameTimes.size());
}

QImage FrameRecorder::lastFrame() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastFrame;
}

QList<std::int64_t> FrameRecorder::frameTimes() const
{
    const std::lock_guard lock(m_mutex);
    return m_frameTimes;
}

std::vector<std::int16_t> FrameRecorder::audio() const
{
    const std::lock_guard lock(m_mutex);
    return m_audio;
}

bool FrameRecorder::deliveredOnUiThread() const
{
    const std::lock_guard lock(m_mutex);
    return m_onUiThread;
}

} // namespace zarimok::test
