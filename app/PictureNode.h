#pragma once

#include <QImage>
#include <QRectF>

class QQuickWindow;
class QSGImageNode;

namespace zarimok {

// True when the window is drawn by Qt Quick's software scene graph, which draws pictures
// and rectangles but no geometry or shaders of our own.
bool drawsWithSoftwareSceneGraph(const QQuickWindow *window);

// A node showing `picture` stretched over `rect`, smoothly; the node owns its texture.
QSGImageNode *newPictureNode(QQuickWindow *window, const QImage &picture, const QRectF &rect);

} // namespace zarimok
