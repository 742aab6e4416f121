#include "AuthBackdropLayers.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace zarimok {

namespace {

// An elliptical glow: `colour` at the centre, fully transparent from `clearFrom` of the
// radii on.
void paintGlow(QPainter &painter, const QRectF &area, QPointF centre, QSizeF radii,
               const QColor &colour, qreal clearFrom)
{
    QRadialGradient gradient(QPointF(0, 0), radii.width());
    gradient.setColorAt(0, colour);
    QColor clear = colour;
    clear.setAlpha(0);
    gradient.setColorAt(clearFrom, clear);
    QBrush brush(gradient);
    QTransform stretch;
    stretch.translate(centre.x(), centre.y());
    stretch.scale(1, radii.height() / radii.width());
    brush.setTransform(stretch);
    painter.fillRect(area, brush);
}

} // namespace

AuthGlows::AuthGlows(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
}

void AuthGlows::paint(QPainter *painter)
{
    const QRectF area(0, 0, width(), height());
    painter->fillRect(area, QColor(0x14, 0x15, 0x1a));
    // Bottom right, sky blue; then top left, violet, on top.
    paintGlow(*painter, area, QPointF(width() * 1.10, height() * 1.10), QSizeF(900, 520),
              QColor(0x00, 0xa8, 0xfc, 0x2e), 0.5);
    paintGlow(*painter, area, QPointF(width() * 0.12, height() * -0.10), QSizeF(1200, 700),
              QColor(0x70, 0x56, 0xe3, 0x6b), 0.55);
}

AuthGridLines::AuthGridLines(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void AuthGridLines::paint(QPainter *painter)
{
    constexpr int step = 48;
    const QColor line(255, 255, 255, 0x09);
    const qreal w = width();
    const qreal h = height();
    // Each line's own strength follows the fade at its points: the lines are drawn whole
    // and the fade is applied to what they cover.
    QRadialGradient fade(QPointF(w / 2, h / 2), std::hypot(w, h) / 2);
    QColor strong = line;
    fade.setColorAt(0, strong);
    strong.setAlpha(0);
    fade.setColorAt(0.78, strong);
    const QBrush brush(fade);
    for (int x = 0; x < w; x += step)
        painter->fillRect(QRectF(x, 0, 1, h), brush);
    for (int y = 0; y < h; y += step)
        painter->fillRect(QRectF(0, y, w, 1), brush);
}

SoftDisc::SoftDisc(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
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

void SoftDisc::paint(QPainter *painter)
{
    const qreal radius = m_diameter / 2;
    const qreal reach = radius + 3 * m_blur;
    if (reach <= 0)
        return;
    // The blurred edge follows the normal distribution's tail at radius + k * blur for
    // k = -2 .. 3; a small disc blurred this much never reaches full strength, even at its
    // centre.
    const qreal centreAlpha = m_blur > 0 ? 1 - std::exp(-std::pow(radius / m_blur, 2) / 2) : 1;
    const auto at = [&](qreal alpha) {
        QColor colour = m_tint;
        colour.setAlphaF(float(alpha));
        return colour;
    };
    QRadialGradient gradient(QPointF(reach, reach), reach);
    gradient.setColorAt(0, at(centreAlpha));
    gradient.setColorAt(std::max(0.01, (radius - 2 * m_blur) / reach),
                        at(std::min(centreAlpha, 0.977)));
    gradient.setColorAt(std::max(0.02, (radius - m_blur) / reach),
                        at(std::min(centreAlpha, 0.841)));
    gradient.setColorAt(radius / reach, at(0.5));
    gradient.setColorAt((radius + m_blur) / reach, at(0.159));
    gradient.setColorAt((radius + 2 * m_blur) / reach, at(0.023));
    gradient.setColorAt(1, at(0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(QRectF(0, 0, 2 * reach, 2 * reach));
}

} // namespace zarimok
