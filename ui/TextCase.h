#pragma once

#include <QString>

namespace zarimok {

// Upper case for text shown in capitals: the interface is Turkish, so i becomes İ.
QString turkishUpper(const QString &text);

// Upper case for letters the program makes itself (rail letters, avatar initials,
// invite codes): the locale-independent Unicode mapping, so i becomes I.
QString invariantUpper(const QString &text);

// The first character (a whole code point) of a name, upper-cased with the
// locale-independent mapping; empty for an empty name.
QString initialLetter(const QString &name);

} // namespace zarimok
