#pragma once

#include <QVideoFrame>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace zarimok::livekit {

// Hands frames from the SDK's thread to one receiver on the UI thread. A frame that
// arrives before the last one was taken replaces it: a busy UI thread shows fewer
// frames, never older ones, and nothing piles up.
class LatestFrame : public std::enable_shared_from_this<LatestFrame>
{
public:
    // `deliver` runs on the receiver's thread, queued, and never after the receiver is
    // gone or the hand-off closed.
    static std::shared_ptr<LatestFrame> create(QObject *receiver,
                                               std::function<void(const QVideoFrame &)> deliver);

    // Any thread.
    void put(QVideoFrame frame);
    // The receiver's thread: no frame is delivered after this returns. Call it before
    // the receiver is destroyed.
    void close();

private:
    LatestFrame(QObject *receiver, std::function<void(const QVideoFrame &)> deliver);
    void deliverNewest();

    QObject *const m_receiver;
    const std::function<void(const QVideoFrame &)> m_deliver;
    std::mutex m_mutex;
    QVideoFrame m_frame;
    bool m_posted = false;
    bool m_closed = false;
};

} // namespace zarimok::livekit
