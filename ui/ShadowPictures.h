#pragma once

#include <QColor>
#include <QObject>
#include <QQuickImageProvider>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace zarimok {

// Serves "image://boxshadow/<blur>/<corner>/<aarrggbb>/<width>x<height>[/<hole>]": the
// shadow of a box of that size (ShadowShape), with the hole given as "left,top,right,bottom,
// corner", computed once and kept in the engine's picture cache.
class ShadowImageProvider : public QQuickImageProvider
{
public:
    ShadowImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// The pictures BoxShadow shows, one per blurred layer. A box large enough gets the picture
// of a smaller one with the same edges, stretched in its middle (a nine-patch): every box
// with the same shadow and corners shares that picture, and a resize loads nothing.
class ShadowPictures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Installs the pictures' provider in the engine, which shows them.
    explicit ShadowPictures(QQmlEngine *engine);
    static ShadowPictures *create(QQmlEngine *engine, QJSEngine *);

    // {source, margin, borderX, borderY}: the picture, how far it reaches beyond the box,
    // and its nine-patch borders (0 on an axis where it is the box's own size). `element` is
    // the rectangle casting the shadow, from the box's top-left corner, with its corner
    // radius: the shadow is left out beneath it, as beneath a translucent element it would
    // show through. Without `stretchable` the picture is always the box's own size: the
    // software scene graph draws a stretched picture far more slowly than a copied one, and
    // repaints the pieces of a shadow that anything moving over it touches.
    Q_INVOKABLE QVariantMap layer(qreal blur, qreal corner, const QColor &color, qreal boxWidth,
                                  qreal boxHeight, const QRectF &element, qreal elementRadius,
                                  bool stretchable = true) const;
};

} // namespace zarimok
