#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

namespace zarimok {

// The icon glyphs packaged with the program, drawn on a 24-unit square as strokes.
QStringList iconNames();

// The glyph's SVG with the stroke in `color` and of `strokeWidth` units;
// empty when no icon of that name is packaged.
QByteArray iconSvg(const QString &name, const QColor &color, qreal strokeWidth = 2);

} // namespace zarimok
