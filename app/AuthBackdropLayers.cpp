#include "AuthBackdropLayers.h"

#include "RadialFade.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRectangleNode>
#include <QSGVertexColorMaterial>
#include <cmath>

namespace zarimok {

namespace {

const QColor kBaseColour(0x14, 0x15, 0x1a);

// An elliptical glow: `colour` at the centre, fully transparent from `clearFrom` of the
// radii on.
QSGGeometryNode *newGlowNode(QPointF centre, QSizeF radii, const QColor &colour, qreal clearFrom)
{
    QColor clear = colour;
    clear.setAlpha(0);
    return newRadialFadeNode(centre, radii, {{0, colour}, {clearFrom, clear}});
}

} // namespace

StillBackdropLayer::StillBackdropLayer(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void StillBackdropLayer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *AuthGlows::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    delete old;
    if (!window() || width() <= 0 || height() <= 0)
        return nullptr;
    auto *root = new QSGNode;
    QSGRectangleNode *base = window()->createRectangleNode();
    base->setRect(boundingRect());
    base->setColor(kBaseColour);
    root->appendChildNode(base);
    // Bottom right, sky blue; then top left, violet, on top.
    root->appendChildNode(newGlowNode(QPointF(width() * 1.10, height() * 1.10), QSizeF(900, 520),
                                      QColor(0x00, 0xa8, 0xfc, 0x2e), 0.5));
    root->appendChildNode(newGlowNode(QPointF(width() * 0.12, height() * -0.10),
                                      QSizeF(1200, 700), QColor(0x70, 0x56, 0xe3, 0x6b), 0.55));
    return root;
}

QSGNode *AuthGridLines::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    constexpr int step = 48;
    // Pieces per line: the fade is linear along each piece, close enough to the circle.
    constexpr int pieces = 24;
    constexpr float lineAlpha = 0x09 / 255.0f;
    const float w = float(width());
    const float h = float(height());
    const float cx = w / 2;
    const float cy = h / 2;
    const float clearAt = 0.78f * std::hypot(w, h) / 2;
    const auto alphaAt = [&](float x, float y) {
        return lineAlpha * std::max(0.0f, 1 - std::hypot(x - cx, y - cy) / clearAt);
    };

    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
        node->setFlag(QSGNode::OwnsGeometry);
    }
    const int columns = w > 0 ? (int(w) + step - 1) / step : 0;
    const int rows = h > 0 ? (int(h) + step - 1) / step : 0;
    // Each piece is two triangles.
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(),
                                     (columns + rows) * pieces * 6);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    QSGGeometry::ColoredPoint2D *v = geometry->vertexDataAsColoredPoint2D();
    const auto vertex = [&v](float x, float y, float alpha) {
        // Premultiplied white.
        const auto c = uchar(std::lround(alpha * 255));
        (v++)->set(x, y, c, c, c, c);
    };
    // A 1 px wide piece from (x0, y0) to (x1, y1), thick across `across`.
    const auto piece = [&](float x0, float y0, float x1, float y1, float ax, float ay) {
        const float a0 = alphaAt(x0, y0);
        const float a1 = alphaAt(x1, y1);
        vertex(x0, y0, a0);
        vertex(x1, y1, a1);
        vertex(x0 + ax, y0 + ay, a0);
        vertex(x1, y1, a1);
        vertex(x1 + ax, y1 + ay, a1);
        vertex(x0 + ax, y0 + ay, a0);
    };
    for (int c = 0; c < columns; ++c) {
        const float x = float(c * step);
        for (int i = 0; i < pieces; ++i)
            piece(x, h * i / pieces, x, h * (i + 1) / pieces, 1, 0);
    }
    for (int r = 0; r < rows; ++r) {
        const float y = float(r * step);
        for (int i = 0; i < pieces; ++i)
            piece(w * i / pieces, y, w * (i + 1) / pieces, y, 0, 1);
    }
    node->setGeometry(geometry);
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

SoftDisc::SoftDisc(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void SoftDisc::setTint(const QColor &tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
    Q_EMIT changed();
}

void SoftDisc::setDiameter(qreal diameter)
{
    if (qFuzzyCompare(diameter, m_diameter))
        return;
    m_diameter = diameter;
    resize();
    Q_EMIT changed();
}

void SoftDisc::setBlur(qreal blur)
{
    if (qFuzzyCompare(blur, m_blur))
        return;
    m_blur = blur;
    resize();
    Q_EMIT changed();
}

void SoftDisc::resize()
{
    const qreal reach = m_diameter / 2 + 3 * m_blur;
    setImplicitSize(2 * reach, 2 * reach);
    update();
}

QSGNode *SoftDisc::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    delete old;
    const qreal radius = m_diameter / 2;
    const qreal reach = radius + 3 * m_blur;
    if (reach <= 0)
        return nullptr;
    // The blurred edge follows the normal distribution's tail at radius + k * blur for
    // k = -2 .. 3; a small disc blurred this much never reaches full strength, even at its
    // centre.
    const qreal centreAlpha = m_blur > 0 ? 1 - std::exp(-std::pow(radius / m_blur, 2) / 2) : 1;
    const auto at = [&](qreal position, qreal alpha) {
        QColor colour = m_tint;
        colour.setAlphaF(float(alpha));
        return FadeStop{position, colour};
    };
    return newRadialFadeNode(
        QPointF(reach, reach), QSizeF(reach, reach),
        {at(0, centreAlpha),
         at(std::max(0.01, (radius - 2 * m_blur) / reach), std::min(centreAlpha, 0.977)),
         at(std::max(0.02, (radius - m_blur) / reach), std::min(centreAlpha, 0.841)),
         at(radius / reach, 0.5), at((radius + m_blur) / reach, 0.159),
         at((radius + 2 * m_blur) / reach, 0.023), at(1, 0)});
}

} // namespace zarimok
