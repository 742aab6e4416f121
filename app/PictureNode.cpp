#include "PictureNode.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>

namespace zarimok {

bool drawsWithSoftwareSceneGraph(const QQuickWindow *window)
{
    return window && window->rendererInterface()
           && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

QSGImageNode *newPictureNode(QQuickWindow *window, const QImage &picture, const QRectF &rect)
{
    QSGImageNode *node = window->createImageNode();
    node->setTexture(window->createTextureFromImage(picture));
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setRect(rect);
    return node;
}

} // namespace zarimok
