/*
 * Draws a named SVG icon in a single colour. The SVG is rendered into a mask cached for one pixel
 * size, and each paint tints a copy of it. A new name drops the mask, while a new colour only
 * schedules a repaint.
 */
#include "IconItem.h"

#include "IconSource.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace zarimok {

IconItem::IconItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_renderer(new QSvgRenderer(this))
{
    m_renderer->setAspectRatioMode(Qt::KeepAspectRatio);
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

IconItem::~IconItem() = default;

void IconItem::setName(const QString &name)
{
    if (name == m_name)
        return;
    const bool wasValid = isValid();
    m_name = name;
    const QByteArray svg = m_name.isEmpty() ? QByteArray() : iconSvg(m_name);
    // An empty name, an unknown icon or a failed load leaves the item invalid, and paint() then
    // draws nothing.
    m_valid = !svg.isEmpty() && m_renderer->load(svg);
    m_mask = QImage();
    update();
    Q_EMIT nameChanged();
    if (wasValid != isValid())
        Q_EMIT validChanged();
}

void IconItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void IconItem::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
}

const QImage &IconItem::mask(const QSize &pixels)
{
    if (m_mask.size() == pixels)
        return m_mask;
    m_mask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_mask.fill(Qt::transparent);
    QPainter painter(&m_mask);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter, QRectF(QPointF(0, 0), pixels));
    return m_mask;
}

void IconItem::paint(QPainter *painter)
{
    if (!m_valid || width() <= 0 || height() <= 0)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The mask is sized in device pixels to stay sharp: 16 x 16 at ratio 1.5 gives 24 x 24.
    const QSize pixels = (QSizeF(width(), height()) * ratio).toSize();
    // Painting on this copy detaches it, so the cached mask stays untinted.
    QImage tinted = mask(pixels);
    QPainter tint(&tinted);
    // SourceIn keeps the mask's alpha and replaces its colours.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), m_color);
    tint.end();
    painter->drawImage(QRectF(0, 0, width(), height()), tinted);
}

} // namespace zarimok
