#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QtQml/qqmlregistration.h>

class QVideoSink;

namespace zarimok {

// The picture of one video track, decoded once and handed to every view that shows it.
// Views attach a QVideoSink while they are visible and detach it when hidden; the
// implementation receives the stream only while at least one view is attached (adaptive
// stream), and pushes each frame once with deliverFrame on the UI thread.
class VideoFrameSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Video sources come from the voice session's tiles")

public:
    using QObject::QObject;
    ~VideoFrameSource() override;

    void attach(QVideoSink *sink);
    void detach(QVideoSink *sink);
    int attachedCount() const { return int(m_sinks.size()); }

protected:
    // Every attached view receives the same frame; nothing is copied.
    void deliverFrame(const QVideoFrame &frame);
    // True when the first view attaches, false when the last one leaves.
    virtual void setStreamEnabled(bool enabled) = 0;

private:
    void prune();

    QList<QPointer<QVideoSink>> m_sinks;
};

} // namespace zarimok
