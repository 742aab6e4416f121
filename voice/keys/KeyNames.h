#pragma once

#include <QKeyCombination>
#include <QString>
#include <optional>

namespace zarimok {

// A single key (with its modifiers) written in QKeySequence::PortableText; none for text
// that is empty or names more than one key press.
std::optional<QKeyCombination> keyFromText(const QString &text);
// The portable text of a pressed key, empty for a modifier alone or a key with no name.
QString keyText(QKeyCombination key);
// The key as the settings show it, in the platform's words ("Ctrl+F13").
QString keyDisplayName(const QString &text);
// The X keysym of a key without its modifiers; 0 when X has none for it.
unsigned long x11Keysym(Qt::Key key);
// The desktop portal's trigger text for a key ("CTRL+SHIFT+m"); empty when none.
QString portalTrigger(const QString &text);

} // namespace zarimok
