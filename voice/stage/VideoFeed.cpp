/*
 * Keeps a sink attached to a frame source by comparing the wanted pair with the pair last
 * attached. The setters store their value and call update(), which detaches from the remembered
 * pair before it attaches the new one, so a change of either end releases the old one first.
 */
#include "stage/VideoFeed.h"

namespace zarimok {

VideoFeed::~VideoFeed()
{
    if (m_attachedTo)
        m_attachedTo->detach(m_attachedSink);
}

void VideoFeed::setSource(VideoFrameSource *source)
{
    if (m_source == source)
        return;
    m_source = source;
    update();
    Q_EMIT sourceChanged();
}

void VideoFeed::setVideoSink(QObject *sink)
{
    auto *videoSink = qobject_cast<QVideoSink *>(sink);
    if (m_sink == videoSink)
        return;
    m_sink = videoSink;
    update();
    Q_EMIT videoSinkChanged();
}

void VideoFeed::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
    Q_EMIT activeChanged();
}

void VideoFeed::update()
{
    VideoFrameSource *wanted = m_active && m_sink ? m_source.data() : nullptr;
    if (m_attachedTo == wanted && m_attachedSink == m_sink)
        return;
    // Swapping one source for another reads true before and after, so attachedChanged stays
    // silent.
    const bool wasAttached = attached();
    if (m_attachedTo)
        m_attachedTo->detach(m_attachedSink);
    m_attachedTo = wanted;
    m_attachedSink = m_sink;
    if (wanted) {
        wanted->attach(m_sink);
    } else if (m_sink) {
        // A hidden or emptied surface shows no stale picture when it comes back.
        m_sink->setVideoFrame(QVideoFrame());
    }
    if (wasAttached != attached())
        Q_EMIT attachedChanged();
}

} // namespace zarimok
