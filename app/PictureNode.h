#pragma once

#include <QImage>
#include <QRectF>

class QQuickWindow;
class QSGNode;

namespace zarimok {

// True when the window is drawn by Qt Quick's software scene graph, which draws pictures
// and rectangles but no geometry or shaders of our own.
bool drawsWithSoftwareSceneGraph(const QQuickWindow *window);

// A node showing `picture` over `rect`, smoothly only where it is stretched; it owns the
// picture's texture. The picture is shown in bands a few dozen lines tall: the software
// scene graph repaints pieces of a tall picture under every small change above it, and
// Qt's raster painter hands any drawing of more lines than that to its thread pool, even
// where the clip lets only a few of them through.
QSGNode *newPictureNode(QQuickWindow *window, const QImage &picture, const QRectF &rect);

} // namespace zarimok
