#include "IconItem.h"

#include "IconSource.h"

#include <QPainter>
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
    reload();
    Q_EMIT nameChanged();
    if (wasValid != isValid())
        Q_EMIT validChanged();
}

void IconItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    reload();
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

void IconItem::setStrokeWidth(qreal width)
{
    if (qFuzzyCompare(width, m_strokeWidth))
        return;
    m_strokeWidth = width;
    reload();
    Q_EMIT strokeWidthChanged();
}

void IconItem::reload()
{
    const QByteArray svg =
        m_name.isEmpty() ? QByteArray() : iconSvg(m_name, m_color, m_strokeWidth);
    m_valid = !svg.isEmpty() && m_renderer->load(svg);
    update();
}

void IconItem::paint(QPainter *painter)
{
    if (!m_valid)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    m_renderer->render(painter, QRectF(0, 0, width(), height()));
}

} // namespace zarimok
