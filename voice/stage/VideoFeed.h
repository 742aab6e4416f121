#pragma once

#include "media/VideoFrameSource.h"

#include <QObject>
#include <QPointer>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// Connects one video track to one view's sink while the view is shown: attached when
// `active` turns true with both ends set, detached when it turns false, when either end
// changes and when the feed goes away.
class VideoFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zarimok::VideoFrameSource *source READ source WRITE setSource NOTIFY sourceChanged)
    // The VideoOutput's videoSink.
    Q_PROPERTY(QObject *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged)

public:
    using QObject::QObject;
    ~VideoFeed() override;

    VideoFrameSource *source() const { return m_source; }
    void setSource(VideoFrameSource *source);
    QObject *videoSink() const { return m_sink; }
    void setVideoSink(QObject *sink);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool attached() const { return m_attachedTo != nullptr; }

Q_SIGNALS:
    void sourceChanged();
    void videoSinkChanged();
    void activeChanged();
    void attachedChanged();

private:
    void update();

    QPointer<VideoFrameSource> m_source;
    QPointer<QVideoSink> m_sink;
    bool m_active = false;
    QPointer<VideoFrameSource> m_attachedTo;
    QPointer<QVideoSink> m_attachedSink;
};

} // namespace zarimok
