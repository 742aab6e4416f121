/*
 * Hands frames to a list of guarded sinks and switches the stream as that list fills and empties.
 */
#include "media/VideoFrameSource.h"

#include <QVideoSink>

namespace zarimok {

VideoFrameSource::~VideoFrameSource() = default;

void VideoFrameSource::attach(QVideoSink *sink)
{
    prune();
    // A second attach of the same sink is ignored, so it gets each frame once.
    if (!sink || m_sinks.contains(sink))
        return;
    m_sinks.append(sink);
    if (m_sinks.size() == 1)
        setStreamEnabled(true);
}

void VideoFrameSource::detach(QVideoSink *sink)
{
    // Read before pruning, so a list holding only dead guards still turns the stream off.
    const bool wasAttached = !m_sinks.isEmpty();
    m_sinks.removeAll(sink);
    prune();
    if (wasAttached && m_sinks.isEmpty())
        setStreamEnabled(false);
}

void VideoFrameSource::deliverFrame(const QVideoFrame &frame)
{
    prune();
    for (const auto &sink : std::as_const(m_sinks))
        sink->setVideoFrame(frame);
}

// A view destroyed without detaching leaves a null guard behind.
void VideoFrameSource::prune()
{
    m_sinks.removeAll(nullptr);
}

} // namespace zarimok
