/*
 * Draws an elliptical colour fade in two ways from the same list of stops. newRadialFadeNode()
 * builds coloured triangles for the scene graph, and paintRadialFade() draws a radial gradient
 * with QPainter. Both take the last stop as the outer edge, so stops must be in ascending order.
 */
#include "RadialFade.h"

#include <QPainter>
#include <QRadialGradient>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace zarimok {

namespace {

// Rim segments no longer than this stay within a tenth of a pixel of the true ellipse at
// the sizes the backdrop uses.
constexpr qreal kSegmentLength = 16;

QSGGeometry::ColoredPoint2D premultiplied(QPointF at, const QColor &colour)
{
    // QSGVertexColorMaterial blends premultiplied colours, so each channel is scaled by alpha:
    // white at alpha 0.2 becomes 51 in all four bytes.
    const float alpha = colour.alphaF();
    const auto channel = [alpha](float value) { return uchar(std::lround(value * alpha * 255)); };
    QSGGeometry::ColoredPoint2D vertex;
    vertex.set(float(at.x()), float(at.y()), channel(colour.redF()), channel(colour.greenF()),
               channel(colour.blueF()), uchar(std::lround(alpha * 255)));
    return vertex;
}

} // namespace

QSGGeometryNode *newRadialFadeNode(QPointF centre, QSizeF radii, const QList<FadeStop> &stops)
{
    const qreal rim =
        std::max(radii.width(), radii.height()) * (stops.isEmpty() ? 0 : stops.last().at);
    // For radii of 900 by 520 and a last stop at 0.5 the rim is 450, which gives 177 segments; the
    // lower limit keeps small discs round.
    const int segments =
        std::clamp(int(std::ceil(2 * std::numbers::pi * rim / kSegmentLength)), 24, 512);
    // A fan from the centre to the first ring unless that ring is the centre, then a band
    // of two triangles per segment between each ring and the next.
    const bool fan = !stops.isEmpty() && stops.first().at > 0;
    const int bands = std::max(0, int(stops.size()) - 1);
    // This count must equal what the loops below write. With 177 segments and two stops, the first
    // at 0, there is no fan and one band: 177 * 3 * 2 = 1062 vertices.
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(),
                                     segments * 3 * ((fan ? 1 : 0) + 2 * bands));
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    QSGGeometry::ColoredPoint2D *out = geometry->vertexDataAsColoredPoint2D();

    const auto pointOn = [&](int stop, int segment) {
        // The modulo sends the point after the last back to angle 0, so the ring closes on exactly
        // its first vertex.
        const qreal angle = 2 * std::numbers::pi * (segment % segments) / segments;
        const qreal at = stops[stop].at;
        return QPointF(centre.x() + radii.width() * at * std::cos(angle),
                       centre.y() + radii.height() * at * std::sin(angle));
    };
    if (fan) {
        const auto middle = premultiplied(centre, stops.first().colour);
        for (int s = 0; s < segments; ++s) {
            *out++ = middle;
            *out++ = premultiplied(pointOn(0, s), stops.first().colour);
            *out++ = premultiplied(pointOn(0, s + 1), stops.first().colour);
        }
    }
    for (int ring = 0; ring < bands; ++ring) {
        const QColor &inner = stops[ring].colour;
        const QColor &outer = stops[ring + 1].colour;
        for (int s = 0; s < segments; ++s) {
            // a and b lie on the inner ring, c and d on the outer; the two triangles share the
            // edge from b to c.
            const auto a = premultiplied(pointOn(ring, s), inner);
            const auto b = premultiplied(pointOn(ring, s + 1), inner);
            const auto c = premultiplied(pointOn(ring + 1, s), outer);
            const auto d = premultiplied(pointOn(ring + 1, s + 1), outer);
            *out++ = a;
            *out++ = c;
            *out++ = b;
            *out++ = b;
            *out++ = c;
            *out++ = d;
        }
    }

    auto *node = new QSGGeometryNode;
    node->setGeometry(geometry);
    node->setMaterial(new QSGVertexColorMaterial);
    // The node deletes the geometry and the material with itself.
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    return node;
}

void paintRadialFade(QPainter &painter, QPointF centre, QSizeF radii, const QList<FadeStop> &stops)
{
    if (stops.isEmpty() || radii.isEmpty())
        return;
    // A circle of radius 1 stretched to the ellipse; nothing beyond the last stop.
    QRadialGradient gradient(QPointF(0, 0), 1);
    for (const FadeStop &stop : stops)
        gradient.setColorAt(stop.at, stop.colour);
    const qreal rim = stops.last().at;
    painter.save();
    painter.translate(centre);
    painter.scale(radii.width(), radii.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient would go on in its last colour past the last stop; ending the ellipse at the
    // rim prevents that.
    painter.drawEllipse(QPointF(0, 0), rim, rim);
    painter.restore();
}

} // namespace zarimok
