/*
 * Turns video frames into images on a pool thread and draws the latest one as a textured scene
 * graph node. A frame from the sink, or a change of size, shape or window, leads to
 * requestPicture, which works out the visible crop and queues the conversion; takePicture receives
 * the result and updatePaintNode uploads it. One conversion runs at a time: m_busy holds further
 * requests back, and m_stale makes takePicture start one more from the newest state.
 */
#include "stage/ImageVideoOutput.h"

#include "stage/VideoFrameImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QThreadPool>
#include <QVideoSink>
#include <cmath>
#include <memory>

namespace zarimok {

namespace {

// What one picture is made from, all in the picture's own pixels but `frame`.
struct PictureOrder
{
    QVideoFrame frame;
    // Measured in frame pixels, while the outline and the radius are in pixels of the finished
    // picture.
    QRect source;
    QSize size;
    // The item's rounded outline, placed relative to the picture.
    QRectF outline;
    qreal radius = 0;
};

// Clears what lies outside the rounded outline, corner by corner, with smooth edges.
void cutCorners(QImage &picture, const QRectF &outline, qreal radius)
{
    const QRectF bounds(picture.rect());
    QPainterPath cut;
    const QPointF corners[] = {outline.topLeft(), outline.topRight(), outline.bottomLeft(),
                               outline.bottomRight()};
    for (const QPointF corner : corners) {
        // The offset points from the corner towards the middle. With a 200 x 100 outline and
        // radius 10, the bottom right corner (200, 100) gives (-10, -10): the square spans (190,
        // 90) to (200, 100), the circle is centred on (190, 90), and the square minus the circle
        // is the sliver to clear.
        const QPointF inward(corner.x() == outline.left() ? radius : -radius,
                             corner.y() == outline.top() ? radius : -radius);
        const QRectF square = QRectF(corner, corner + inward).normalized();
        // A letterboxed picture does not reach the item's corners. With the outline starting 40
        // pixels above the picture and radius 10, the top squares end at -30, so nothing is cut
        // there.
        if (!square.intersects(bounds))
            continue;
        QPainterPath piece;
        piece.addRect(square);
        QPainterPath round;
        round.addEllipse(corner + inward, radius, radius);
        cut.addPath(piece.subtracted(round));
    }
    // Leaving here keeps the picture without an alpha channel, so it is later uploaded as an
    // opaque texture.
    if (cut.isEmpty())
        return;
    // Clearing needs an alpha channel to write to, which the RGB32 picture lacks.
    picture = std::move(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(cut, Qt::black);
}

QImage makePicture(const PictureOrder &order)
{
    QImage picture = videoFrameImage(order.frame, order.source, order.size);
    if (!picture.isNull() && order.radius > 0)
        cutCorners(picture, order.outline, order.radius);
    return picture;
}

// The picture's texture lives and dies with the node that draws it.
class PictureNode : public QSGNode
{
public:
    explicit PictureNode(QSGImageNode *image)
        : m_image(image)
    {
        appendChildNode(image);
    }

    QSGImageNode *image() const { return m_image; }
    void setTexture(QSGTexture *texture)
    {
        // The node takes the new texture before reset() deletes the old one, so it never points at
        // a deleted texture.
        m_image->setTexture(texture);
        m_texture.reset(texture);
    }

private:
    QSGImageNode *m_image;
    std::unique_ptr<QSGTexture> m_texture;
};

} // namespace

ImageVideoOutput::ImageVideoOutput(QQuickItem *parent)
    : QQuickItem(parent)
    , m_sink(new QVideoSink(this))
{
    setFlag(ItemHasContents);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &ImageVideoOutput::setFrame);
    connect(&m_making, &QFutureWatcher<QImage>::finished, this, &ImageVideoOutput::takePicture);
}

// A picture still being made is left to finish; nothing waits for it.
ImageVideoOutput::~ImageVideoOutput() = default;

QObject *ImageVideoOutput::videoSink() const
{
    return m_sink;
}

void ImageVideoOutput::setFillMode(Qt::AspectRatioMode mode)
{
    if (m_fillMode == mode)
        return;
    m_fillMode = mode;
    layOut();
    Q_EMIT fillModeChanged();
}

void ImageVideoOutput::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    requestPicture();
    Q_EMIT radiusChanged();
}

void ImageVideoOutput::setFrame(const QVideoFrame &frame)
{
    const bool newSize = frame.size() != m_frame.size();
    m_frame = frame;
    // layOut ends in requestPicture itself, so either branch makes exactly one request.
    if (newSize)
        layOut();
    else
        requestPicture();
}

void ImageVideoOutput::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        layOut();
}

void ImageVideoOutput::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        requestPicture();
}

void ImageVideoOutput::layOut()
{
    const QRectF bounds = boundingRect();
    QRectF content = bounds;
    if (m_frame.isValid() && !bounds.isEmpty()) {
        // A 1280 x 720 frame in a 400 x 400 item becomes 400 x 225 when kept whole, and about 711
        // x 400 when expanding, which puts the content's left edge near -156 after centring.
        const QSizeF scaled = QSizeF(m_frame.size()).scaled(bounds.size(), m_fillMode);
        content = QRectF(QPointF(), scaled);
        content.moveCenter(bounds.center());
    }
    if (content != m_contentRect) {
        m_contentRect = content;
        Q_EMIT contentRectChanged();
    }
    requestPicture();
}

void ImageVideoOutput::requestPicture()
{
    // However many frames arrive meanwhile, they cost one follow-up conversion, since only m_frame
    // is kept.
    if (m_busy) {
        m_stale = true;
        return;
    }
    m_stale = false;
    // Only the part inside the item is converted. Without a window there is no pixel ratio to
    // align to, so the area counts as empty and any old picture is dropped.
    const QRectF shown = window() ? alignedToPixels(m_contentRect & boundingRect()) : QRectF();
    if (!m_frame.isValid() || shown.isEmpty()) {
        if (!m_picture.isNull()) {
            m_picture = {};
            m_pictureChanged = true;
            update();
        }
        return;
    }
    const qreal dpr = window()->effectiveDevicePixelRatio();
    // Frame pixels per item unit. In the expanding case above this is 720 / 400 = 1.8, so the crop
    // starts about 156 * 1.8 = 280 pixels into the frame and is 720 wide.
    const qreal toFrameX = m_frame.width() / m_contentRect.width();
    const qreal toFrameY = m_frame.height() / m_contentRect.height();
    PictureOrder order;
    order.frame = m_frame;
    order.source = QRectF((shown.x() - m_contentRect.x()) * toFrameX,
                          (shown.y() - m_contentRect.y()) * toFrameY, shown.width() * toFrameX,
                          shown.height() * toFrameY)
                       .toAlignedRect();
    order.size = (shown.size() * dpr).toSize();
    // The item's corner as seen from the picture's, hence negative when bars surround the picture.
    order.outline = QRectF((boundingRect().topLeft() - shown.topLeft()) * dpr, size() * dpr);
    order.radius = m_radius * dpr;
    // Kept apart from m_pictureRect, because the previous picture is still drawn at its own place
    // until this one is done.
    m_makingRect = shown;

    auto promise = std::make_shared<QPromise<QImage>>();
    m_busy = true;
    m_making.setFuture(promise->future());
    promise->start();
    // The task holds copies of the order and the shared promise and never touches the item, which
    // may be destroyed before it runs.
    QThreadPool::globalInstance()->start([promise, order] {
        promise->addResult(makePicture(order));
        promise->finish();
    });
}

// On whole window pixels the picture is drawn 1:1: no resampling at each paint, and no
// seams where the software scene graph repaints only part of it.
QRectF ImageVideoOutput::alignedToPixels(const QRectF &rect) const
{
    const qreal dpr = window()->effectiveDevicePixelRatio();
    const QRectF scene = mapRectToScene(rect);
    // At a ratio of 1.5, 10.3 becomes 15.45 device pixels, rounds to 15 and returns as 10. This is
    // done in scene coordinates because the pixel grid belongs to the window, not to the item.
    const auto snap = [dpr](qreal at) { return std::round(at * dpr) / dpr; };
    return mapRectFromScene(QRectF(QPointF(snap(scene.left()), snap(scene.top())),
                                   QPointF(snap(scene.right()), snap(scene.bottom()))));
}

void ImageVideoOutput::takePicture()
{
    // Must be cleared before the request below, which would otherwise only mark itself stale again
    // and start nothing.
    m_busy = false;
    const QFuture<QImage> made = m_making.future();
    // A null picture also counts as a result and takes the old one off the screen.
    if (made.resultCount() > 0) {
        m_picture = made.result();
        m_pictureRect = m_makingRect;
        m_pictureChanged = true;
        update();
    }
    if (m_stale)
        requestPicture();
}

QSGNode *ImageVideoOutput::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(oldNode);
    if (m_picture.isNull()) {
        // The old node belongs to this method once it returns something else, so it is deleted
        // here, along with its texture.
        delete node;
        return nullptr;
    }
    if (!node)
        node = new PictureNode(window()->createImageNode());
    // A freshly created node has no texture even when the picture is unchanged, so the flag alone
    // is not enough.
    if (m_pictureChanged || !node->image()->texture()) {
        const auto options = m_picture.hasAlphaChannel() ? QQuickWindow::TextureHasAlphaChannel
                                                         : QQuickWindow::TextureIsOpaque;
        node->setTexture(window()->createTextureFromImage(m_picture, options));
        m_pictureChanged = false;
    }
    node->image()->setRect(m_pictureRect);
    node->image()->setFiltering(QSGTexture::Linear);
    return node;
}

} // namespace zarimok
