#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zarimok {

// The icon glyphs packaged with the program, drawn on a 24-unit square as strokes.
QStringList iconNames();

// The glyph's SVG with opaque strokes, to be tinted by whoever draws it; empty when no
// icon of that name is packaged.
QByteArray iconSvg(const QString &name);

} // namespace zarimok
