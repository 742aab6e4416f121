#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QQuickItem>
#include <QVideoFrame>
#include <QtQml/qqmlregistration.h>

class QVideoSink;

namespace zarimok {

// A video output for the software scene graph, which cannot draw VideoOutput's shader
// nodes: the newest frame of its sink becomes an RGB picture of exactly the size drawn,
// made off the UI thread and shown as an image. Its corners can be cut to `radius`, since
// that scene graph has no masks either.
class ImageVideoOutput : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // A QVideoSink, for VideoFeed.
    Q_PROPERTY(QObject *videoSink READ videoSink CONSTANT)
    // Qt.KeepAspectRatio shows all of the picture, Qt.KeepAspectRatioByExpanding fills the
    // item and crops.
    Q_PROPERTY(Qt::AspectRatioMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Where the whole picture lies in the item, as VideoOutput's contentRect.
    Q_PROPERTY(QRectF contentRect READ contentRect NOTIFY contentRectChanged)

public:
    explicit ImageVideoOutput(QQuickItem *parent = nullptr);
    ~ImageVideoOutput() override;

    QObject *videoSink() const;
    Qt::AspectRatioMode fillMode() const { return m_fillMode; }
    void setFillMode(Qt::AspectRatioMode mode);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QRectF contentRect() const { return m_contentRect; }

Q_SIGNALS:
    void fillModeChanged();
    void radiusChanged();
    void contentRectChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void setFrame(const QVideoFrame &frame);
    void layOut();
    void requestPicture();
    QRectF alignedToPixels(const QRectF &rect) const;
    void takePicture();

    QVideoSink *m_sink;
    Qt::AspectRatioMode m_fillMode = Qt::KeepAspectRatio;
    qreal m_radius = 0;
    QRectF m_contentRect;
    // The newest frame; frames that come while a picture is made are dropped but this one.
    QVideoFrame m_frame;
    QFutureWatcher<QImage> m_making;
    bool m_busy = false;
    // The frame, size or shape changed while a picture was being made.
    bool m_stale = false;
    QRectF m_makingRect;
    QImage m_picture;
    QRectF m_pictureRect;
    bool m_pictureChanged = false;
};

} // namespace zarimok
