#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// The still layers of the sign-in screen's backdrop, each painted once per size into a
// texture: nothing in them moves, so no frame repaints them.

// The base colour with its two coloured glows, the first one on top.
class AuthGlows : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AuthGlows(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};

// Faint 48 px grid lines, fully visible in the middle and gone at 78 % of the way to the
// farthest corner.
class AuthGridLines : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AuthGridLines(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};

// A disc of `diameter` with a Gaussian blur of `blur` px, drawn directly as its radial
// profile; the item is as large as the blurred disc reaches.
class SoftDisc : public QQuickPaintedItem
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

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    void resize();

    QColor m_tint;
    qreal m_diameter = 0;
    qreal m_blur = 0;
};

} // namespace zarimok
