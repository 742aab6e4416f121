#include "PictureNode.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <algorithm>
#include <memory>

namespace zarimok {

namespace {

// Fewer lines than the raster painter's threshold for sharing work between threads.
constexpr int kBandLines = 64;

class PictureNode : public QSGNode
{
public:
    explicit PictureNode(QSGTexture *texture)
        : m_texture(texture)
    {
    }

private:
    std::unique_ptr<QSGTexture> m_texture;
};

} // namespace

bool drawsWithSoftwareSceneGraph(const QQuickWindow *window)
{
    return window && window->rendererInterface() &&
           window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

QSGNode *newPictureNode(QQuickWindow *window, const QImage &picture, const QRectF &rect)
{
    QSGTexture *texture = window->createTextureFromImage(picture);
    auto *node = new PictureNode(texture);
    const int lines = picture.height();
    const qreal scale = lines > 0 ? rect.height() / lines : 1;
    // A picture shown at its own size is copied pixel for pixel. Smoothing it would send the
    // software scene graph down its interpolating path wherever the item sits off the pixel
    // grid, at many times the cost of a copy, for a shift of less than a pixel.
    const bool ownSize = rect.size() == QSizeF(picture.size()) / picture.devicePixelRatio();
    for (int top = 0; top < lines; top += kBandLines) {
        const int band = std::min(kBandLines, lines - top);
        QSGImageNode *piece = window->createImageNode();
        piece->setTexture(texture);
        piece->setFiltering(ownSize ? QSGTexture::Nearest : QSGTexture::Linear);
        piece->setSourceRect(QRectF(0, top, picture.width(), band));
        piece->setRect(QRectF(rect.x(), rect.y() + top * scale, rect.width(), band * scale));
        node->appendChildNode(piece);
    }
    return node;
}

} // namespace zarimok
