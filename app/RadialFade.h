#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

class QPainter;
class QSGGeometryNode;

namespace zarimok {

// One stop of a radial fade: where it lies, as a fraction of the radii, and its colour.
struct FadeStop
{
    qreal at;
    QColor colour;
};

// An elliptical gradient as triangles: a ring of vertices at each stop, coloured by it, so
// that the rasterizer interpolates the fade, linearly between stops as a gradient does.
// Stops run outwards from the centre; nothing is drawn beyond the last one.
QSGGeometryNode *newRadialFadeNode(QPointF centre, QSizeF radii, const QList<FadeStop> &stops);

// The same fade painted, for a scene graph that draws no geometry of its own.
void paintRadialFade(QPainter &painter, QPointF centre, QSizeF radii, const QList<FadeStop> &stops);

} // namespace zarimok
