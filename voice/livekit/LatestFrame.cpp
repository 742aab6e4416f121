/*
 * Keeps one pending frame and at most one queued delivery for it. put() overwrites the frame and
 * posts only when no delivery is waiting, so three quick frames cause one delivery, of the third.
 * The queued call holds a shared pointer, which keeps this object alive until it has run or been
 * discarded.
 */
#include "LatestFrame.h"

#include <QObject>

namespace zarimok::livekit {

std::shared_ptr<LatestFrame> LatestFrame::create(QObject *receiver,
                                                 std::function<void(const QVideoFrame &)> deliver)
{
    return std::shared_ptr<LatestFrame>(new LatestFrame(receiver, std::move(deliver)));
}

LatestFrame::LatestFrame(QObject *receiver, std::function<void(const QVideoFrame &)> deliver)
    : m_receiver(receiver)
    , m_deliver(std::move(deliver))
{
}

void LatestFrame::put(QVideoFrame frame)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_frame = std::move(frame);
    if (m_posted)
        return;
    m_posted = true;
    // Posted under the lock: close() cannot let the receiver go meanwhile, and a posted
    // call dies with its receiver.
    QMetaObject::invokeMethod(
        m_receiver, [self = shared_from_this()] { self->deliverNewest(); }, Qt::QueuedConnection);
}

void LatestFrame::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_frame = {};
}

void LatestFrame::deliverNewest()
{
    QVideoFrame frame;
    {
        std::lock_guard lock(m_mutex);
        // Cleared together with taking the frame, so the next put() posts again.
        m_posted = false;
        if (m_closed)
            return;
        frame = std::exchange(m_frame, {});
    }
    // Called without the lock, so put() doesn't wait while the receiver handles the frame.
    m_deliver(frame);
}

} // namespace zarimok::livekit
