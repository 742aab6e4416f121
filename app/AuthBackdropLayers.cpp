#include "AuthBackdropLayers.h"

#include "PictureNode.h"
#include "RadialFade.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRectangleNode>
#include <QSGVertexColorMaterial>
#include <cmath>

namespace zarimok {

namespace {

const QColor kBaseColour(0x14, 0x15, 0x1a);

struct Glow
{
    QPointF centre;
    QSizeF radii;
    QList<FadeStop> stops;
};

// An elliptical glow: `colour` at the centre, fully transparent from `clearFrom` of the
// radii on.
Glow glow(QPointF centre, QSizeF radii, const QColor &colour, qreal clearFrom)
{
    QColor clear = colour;
    clear.setAlpha(0);
    return {centre, radii, {{0, colour}, {clearFrom, clear}}};
}

// Bottom right, sky blue; then top left, violet, on top.
QList<Glow> glowsFor(QSizeF screen)
{
    return {glow(QPointF(screen.width() * 1.10, screen.height() * 1.10), QSizeF(900, 520),
                 QColor(0x00, 0xa8, 0xfc, 0x2e), 0.5),
            glow(QPointF(screen.width() * 0.12, screen.height() * -0.10), QSizeF(1200, 700),
                 QColor(0x70, 0x56, 0xe3, 0x6b), 0.55)};
}

// At full size: a stretched picture would cost the software scene graph a scaling pass,
// spread over threads, for every repainted piece of the screen.
QImage paintedGlows(QSizeF screen)
{
    QImage picture(screen.toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(kBaseColour);
    QPainter painter(&picture);
    for (const Glow &g : glowsFor(screen))
        paintRadialFade(painter, g.centre, g.radii, g.stops);
    return picture;
}

// White at the grid's strength, fading to nothing at 78 % of the way from the middle to
// the farthest corner.
struct GridFade
{
    QPointF middle;
    qreal clearAt;

    explicit GridFade(QSizeF screen)
        : middle(screen.width() / 2, screen.height() / 2)
        , clearAt(0.78 * std::hypot(screen.width(), screen.height()) / 2)
    {
    }

    float alphaAt(qreal x, qreal y) const
    {
        constexpr float lineAlpha = 0x09 / 255.0f;
        const qreal distance = std::hypot(x - middle.x(), y - middle.y());
        return lineAlpha * float(std::max<qreal>(0, 1 - distance / clearAt));
    }
};

// The grid painted over a clear picture of the screen, each line's fade sampled at its
// pixels' middles.
QImage paintedGrid(QSizeF screen, int step)
{
    const GridFade fade(screen);
    QImage picture(screen.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const auto mark = [&](int x, int y) {
        const int c = int(std::lround(fade.alphaAt(x + 0.5, y + 0.5) * 255));
        picture.setPixel(x, y, qRgba(c, c, c, c));
    };
    for (int x = 0; x < picture.width(); x += step) {
        for (int y = 0; y < picture.height(); ++y)
            mark(x, y);
    }
    for (int y = 0; y < picture.height(); y += step) {
        for (int x = 0; x < picture.width(); ++x)
            mark(x, y);
    }
    return picture;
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
    if (drawsWithSoftwareSceneGraph(window()))
        return newPictureNode(window(), paintedGlows(size()), boundingRect());
    auto *root = new QSGNode;
    QSGRectangleNode *base = window()->createRectangleNode();
    base->setRect(boundingRect());
    base->setColor(kBaseColour);
    root->appendChildNode(base);
    for (const Glow &g : glowsFor(size()))
        root->appendChildNode(newRadialFadeNode(g.centre, g.radii, g.stops));
    return root;
}

namespace {

constexpr int kGridStep = 48;

int gridLines(qreal length)
{
    return length > 0 ? (int(length) + kGridStep - 1) / kGridStep : 0;
}

} // namespace

QSGNode *AuthGridLines::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (window() && drawsWithSoftwareSceneGraph(window())) {
        delete old;
        return newPictureNode(window(), paintedGrid(size(), kGridStep), boundingRect());
    }
    // Pieces per line: the fade is linear along each piece, close enough to the circle.
    constexpr int pieces = 24;
    const float w = float(width());
    const float h = float(height());
    const GridFade fade(size());

    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
        node->setFlag(QSGNode::OwnsGeometry);
    }
    const int columns = gridLines(w);
    const int rows = gridLines(h);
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
        const float a0 = fade.alphaAt(x0, y0);
        const float a1 = fade.alphaAt(x1, y1);
        vertex(x0, y0, a0);
        vertex(x1, y1, a1);
        vertex(x0 + ax, y0 + ay, a0);
        vertex(x1, y1, a1);
        vertex(x1 + ax, y1 + ay, a1);
        vertex(x0 + ax, y0 + ay, a0);
    };
    for (int c = 0; c < columns; ++c) {
        const float x = float(c * kGridStep);
        for (int i = 0; i < pieces; ++i)
            piece(x, h * i / pieces, x, h * (i + 1) / pieces, 1, 0);
    }
    for (int r = 0; r < rows; ++r) {
        const float y = float(r * kGridStep);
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
    const QList<FadeStop> profile{
        at(0, centreAlpha),
        at(std::max(0.01, (radius - 2 * m_blur) / reach), std::min(centreAlpha, 0.977)),
        at(std::max(0.02, (radius - m_blur) / reach), std::min(centreAlpha, 0.841)),
        at(radius / reach, 0.5),
        at((radius + m_blur) / reach, 0.159),
        at((radius + 2 * m_blur) / reach, 0.023),
        at(1, 0)};
    if (!window() || !drawsWithSoftwareSceneGraph(window()))
        return newRadialFadeNode(QPointF(reach, reach), QSizeF(reach, reach), profile);

    const int side = std::max(1, int(std::ceil(2 * reach)));
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paintRadialFade(painter, QPointF(reach, reach), QSizeF(reach, reach), profile);
    painter.end();
    return newPictureNode(window(), picture, QRectF(0, 0, side, side));
}

} // namespace zarimok
