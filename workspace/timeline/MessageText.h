#pragma once

#include <QColor>
#include <QString>

namespace zarimok {

// What a message's content looks like on screen. The service caps messages at 4,000
// characters; a longer one (only a hostile or foreign service sends it) is cut there with "…",
// so that no layout of it can hold the window up.
namespace messagetext {

inline constexpr int shownCharacters = 4000;

// The content as shown: whole, or cut after 4,000 characters (code points) with "…".
QString shown(const QString &content);
// Whether the shown text holds an http or https link.
bool hasLinks(const QString &shownText);
// The shown text as rich text: every character escaped and kept as typed (line breaks, runs
// of spaces), and each http or https link an anchor to its encoded address, drawn in
// `linkColor`. Nothing from the message itself can become markup.
QString linked(const QString &shownText, const QColor &linkColor = QColor(0x00, 0xa8, 0xfc));

} // namespace messagetext

} // namespace zarimok
