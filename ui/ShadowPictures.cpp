/*
 * Turns a shadow's measures into a picture URL and, when the engine asks for that URL, computes
 * the picture from it. The singleton does the geometry: it places the hole, shrinks a large box to
 * one that can be stretched, and writes the result as text. The provider reads the same fields
 * back in the same order, so both sides must change together.
 */
#include "ShadowPictures.h"

#include "ShadowShape.h"

#include <QQmlEngine>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace zarimok {

namespace {

const auto providerName = u"boxshadow"_s;

} // namespace

ShadowImageProvider::ShadowImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage ShadowImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    // The ids come from ShadowPictures, whose pictures are a few hundred pixels at most;
    // anything else draws no shadow.
    constexpr int largestSide = 4096;
    // An absent part reads as an empty string, which fails its number conversion, so a short id is
    // refused rather than read out of range.
    const QStringList parts = id.split(u'/');
    const QStringList sides = parts.value(3).split(u'x');
    const QStringList hole = parts.value(4).split(u',');
    bool read[10] = {};
    ShadowShape shape;
    shape.blur = parts.value(0).toDouble(&read[0]);
    shape.corner = parts.value(1).toDouble(&read[1]);
    const QRgb argb = parts.value(2).toUInt(&read[2], 16);
    shape.box.setWidth(sides.value(0).toInt(&read[3]));
    shape.box.setHeight(sides.value(1).toInt(&read[4]));
    bool whole = sides.size() == 2 && std::all_of(read, read + 5, [](bool part) { return part; });
    // Five parts carry a hole, whose five numbers must all parse; four parts mean no hole, and any
    // other count is refused.
    if (parts.size() == 5) {
        shape.hole = QMarginsF(hole.value(0).toDouble(&read[5]), hole.value(1).toDouble(&read[6]),
                               hole.value(2).toDouble(&read[7]), hole.value(3).toDouble(&read[8]));
        shape.holeCorner = hole.value(4).toDouble(&read[9]);
        whole = whole && hole.size() == 5 &&
                std::all_of(read + 5, read + 10, [](bool part) { return part; });
    } else {
        whole = whole && parts.size() == 4;
    }
    if (!whole || shape.blur <= 0 || shape.box.isEmpty() || shape.box.width() > largestSide ||
        shape.box.height() > largestSide)
        return {};
    QImage image = shape.paint(QColor::fromRgba(argb));
    if (size)
        *size = image.size();
    return image;
}

ShadowPictures::ShadowPictures(QQmlEngine *engine)
{
    engine->addImageProvider(providerName, new ShadowImageProvider);
}

ShadowPictures *ShadowPictures::create(QQmlEngine *engine, QJSEngine *)
{
    return new ShadowPictures(engine);
}

QVariantMap ShadowPictures::layer(qreal blur, qreal corner, const QColor &color, qreal boxWidth,
                                  qreal boxHeight, const QRectF &element, qreal elementRadius,
                                  bool stretchable) const
{
    // Whole pixels: a box a fraction of a pixel off is drawn stretched by that fraction.
    ShadowShape shape{blur, corner, QSize(qRound(boxWidth), qRound(boxHeight))};
    // One pixel inside the element's edge: its antialiased rim stays over the shadow, as
    // before, rather than letting a light seam through.
    shape.hole =
        QMarginsF(element.left() + 1, element.top() + 1, shape.box.width() - element.right() + 1,
                  shape.box.height() - element.bottom() + 1);
    shape.holeCorner = std::max(0.0, elementRadius - 1);
    // Without stretching the limit is the largest int, so neither axis shrinks. The insets need
    // the full box and so come first; each is measured from its own edge and still holds after
    // shrinking.
    const int uniform = stretchable ? uniformShadowSide(shape) : std::numeric_limits<int>::max();
    const int margin = shape.margin();
    int borderX = 0;
    int borderY = 0;
    // With blur 16, corner 8 and an element of radius 8 filling a 300x40 box, uniform is 65 and
    // margin 24. The width becomes 65 and borderX 24 + 32 = 56, leaving one column of the
    // 113-pixel picture to stretch; the height stays 40.
    if (shape.box.width() > uniform) {
        borderX = margin + uniform / 2;
        shape.box.setWidth(uniform);
    }
    if (shape.box.height() > uniform) {
        borderY = margin + uniform / 2;
        shape.box.setHeight(uniform);
    }
    if (shape.box.isEmpty())
        return {
            {u"source"_s, QString()}, {u"margin"_s, margin}, {u"borderX"_s, 0}, {u"borderY"_s, 0}};
    // The URL is also the key of the engine's picture cache, so equal shadows must give equal
    // text.
    const auto number = [](qreal value) { return QString::number(value, 'g', 6); };
    const QString source = u"image://%1/%2/%3/%4/%5x%6/%7,%8,%9,%10,%11"_s.arg(
        providerName, number(blur), number(corner), QString::number(color.rgba(), 16),
        QString::number(shape.box.width()), QString::number(shape.box.height()),
        number(shape.hole->left()), number(shape.hole->top()), number(shape.hole->right()),
        number(shape.hole->bottom()), number(shape.holeCorner));
    return {{u"source"_s, source},
            {u"margin"_s, margin},
            {u"borderX"_s, borderX},
            {u"borderY"_s, borderY}};
}

} // namespace zarimok
