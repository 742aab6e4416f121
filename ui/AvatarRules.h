#pragma once

#include <QColor>
#include <QString>

namespace zarimok {

// The seven avatar colours, in the order the index picks them.
inline constexpr QRgb avatarPalette[] = {0x5865f2, 0x23a559, 0xda373c, 0xf0b232,
                                         0x00a8fc, 0xe67e22, 0x9b59b6};

// Index into avatarPalette: per code point, the first UTF-16 unit is added modulo 7.
// Every client must compute the same colour for a name, so this stays exact.
int avatarColorIndex(const QString &name);
QColor avatarColor(const QString &name);

// Outer diameter of an avatar's status dot: 0.44 x size, nearest pixel, halves up.
int avatarDotDiameter(qreal avatarSize);

} // namespace zarimok
