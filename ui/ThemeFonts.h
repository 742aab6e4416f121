#pragma once

#include <QString>

namespace zarimok {

// Family names the theme asks for; loadThemeFonts() makes them resolve.
inline constexpr auto themeFontFamily = u"gg sans";
inline constexpr auto themeMonoFamily = u"ui-monospace";

// Registers the Noto Sans faces packaged with the program (never fetched at run time),
// maps "gg sans" and the monospace list onto them and, in a GUI application, sets the
// default font. Runs once, the first time the theme asks for a family (TextTools); later
// calls only repeat the first answer. Returns false when a packaged face could not be
// registered (logged).
bool loadThemeFonts();

} // namespace zarimok
