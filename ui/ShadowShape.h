#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QSize>
#include <optional>

namespace zarimok {

// One blurred layer of a box shadow: a rounded box seen through a Gaussian of deviation
// blur / 2 (a blur of B px reaches 3 deviations, 1.5 B, beyond the box).
struct ShadowShape
{
    qreal blur = 0;
    qreal corner = 0;
    QSize box;
    // Where the element casting the shadow lies, as insets from the box's edges (negative
    // beyond them), and its corner radius: nothing is drawn there, as beneath a translucent
    // element the shadow would show through. None when the insets leave no room.
    std::optional<QMarginsF> hole;
    qreal holeCorner = 0;

    // Whole pixels between the box and the picture's edge: three deviations, rounded up so
    // that the box's edges lie on the pixel grid.
    int margin() const;
    // The share of the Gaussian over the box at a point given from the box's centre (0..1).
    double coverage(QPointF fromCentre) const;
    // How much of the pixel at this point (from the box's centre) the hole covers (0..1).
    double holeCoverage(QPointF fromCentre) const;
    // The shadow in this colour on a transparent picture of the box plus its margin on each
    // side, premultiplied.
    QImage paint(const QColor &color) const;

    bool operator==(const ShadowShape &) const = default;
};

// Where a box is wider (or higher) than this, its shadow's middle columns (rows) are all
// alike: the picture of a box this size, stretched in the middle, draws any larger one.
int uniformShadowSide(const ShadowShape &shape);

} // namespace zarimok
