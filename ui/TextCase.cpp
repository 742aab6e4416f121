/*
 * Upper-cases text by Turkish or by locale-independent rules, the latter also serving a name's
 * first letter.
 */
#include "TextCase.h"

#include <QLocale>

namespace zarimok {

QString turkishUpper(const QString &text)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toUpper(text);
}

QString invariantUpper(const QString &text)
{
    return text.toUpper();
}

QString initialLetter(const QString &name)
{
    if (name.isEmpty())
        return {};
    // A surrogate pair takes two QChars; keeping one would leave half a character.
    const bool pair =
        name.size() > 1 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate();
    return invariantUpper(name.left(pair ? 2 : 1));
}

} // namespace zarimok
