/*
 * Forwards QML's calls to the free functions for case, avatars and theme fonts, keeping no state
 * of its own.
 */
#include "TextTools.h"

#include "AvatarRules.h"
#include "TextCase.h"
#include "ThemeFonts.h"

namespace zarimok {

TextTools::TextTools(QObject *parent)
    : QObject(parent)
{
}

QString TextTools::fontFamily() const
{
    // Registration precedes handing out the name, so the family resolves on first use.
    loadThemeFonts();
    return QString::fromUtf16(themeFontFamily);
}

QString TextTools::monoFamily() const
{
    loadThemeFonts();
    return QString::fromUtf16(themeMonoFamily);
}

QString TextTools::turkishUpper(const QString &text) const
{
    // Without the namespace the name would find this member and recurse endlessly.
    return zarimok::turkishUpper(text);
}

QString TextTools::invariantUpper(const QString &text) const
{
    return zarimok::invariantUpper(text);
}

QString TextTools::initialLetter(const QString &name) const
{
    return zarimok::initialLetter(name);
}

QColor TextTools::avatarColor(const QString &name) const
{
    return zarimok::avatarColor(name);
}

int TextTools::avatarDotDiameter(qreal avatarSize) const
{
    return zarimok::avatarDotDiameter(avatarSize);
}

} // namespace zarimok
