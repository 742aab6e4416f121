/*
 * Derives an avatar's colour and status dot size by arithmetic alone, with no stored state. An
 * empty name gets index 0.
 */
#include "AvatarRules.h"

#include <cmath>

namespace zarimok {

int avatarColorIndex(const QString &name)
{
    constexpr int paletteSize = int(std::size(avatarPalette));
    int index = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar unit = name.at(i);
        // Reducing at each step keeps the sum small for long names: "AB" gives 65 % 7 = 2, then (2
        // + 66) % 7 = 5.
        index = (index + unit.unicode()) % paletteSize;
        // A surrogate pair is one character: only its high half counts.
        if (unit.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
    }
    return index;
}

QColor avatarColor(const QString &name)
{
    return QColor::fromRgb(avatarPalette[avatarColorIndex(name)]);
}

int avatarDotDiameter(qreal avatarSize)
{
    return int(std::floor(avatarSize * 0.44 + 0.5));
}

} // namespace zarimok
