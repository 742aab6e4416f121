#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// The still layers of the sign-in screen's backdrop, each built once per size. Every frame
// of the moving backdrop draws them again, so they are geometry with the fades in their
// vertex colours: on a software renderer interpolating a colour costs far less than
// sampling a stretched texture, and nothing is drawn where a fade has gone clear. The
// software scene graph draws no geometry of ours and repaints only what changed: there
// they are pictures painted once.

// A layer that fills its item and is built again only when the item's size changes.
class StillBackdropLayer : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit StillBackdropLayer(QQuickItem *parent = nullptr);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
};

// The base colour with its two coloured glows, the first one on top.
class AuthGlows : public StillBackdropLayer
{
    Q_OBJECT
    QML_ELEMENT

public:
    using StillBackdropLayer::StillBackdropLayer;

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
};

// Faint 48 px grid lines, fully visible in the middle and gone at 78 % of the way to the
// farthest corner.
class AuthGridLines : public StillBackdropLayer
{
    Q_OBJECT
    QML_ELEMENT

public:
    using StillBackdropLayer::StillBackdropLayer;

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
};

// A disc of `diameter` with a Gaussian blur of `blur` px, drawn directly as its radial
// profile; the item is as large as the blurred disc reaches.
class SoftDisc : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY changed)
    Q_PROPERTY(qreal diameter READ diameter WRITE setDiameter NOTIFY changed)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY changed)

public:
    explicit SoftDisc(QQuickItem *parent = nullptr);

    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);
    qreal diameter() const { return m_diameter; }
    void setDiameter(qreal diameter);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);

Q_SIGNALS:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void resize();

    QColor m_tint;
    qreal m_diameter = 0;
    qreal m_blur = 0;
};

} // namespace zarimok
