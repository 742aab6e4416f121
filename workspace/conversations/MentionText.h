#pragma once

#include <QString>

namespace zarimok {

// Whether `content` names `username` as "@username": compared without regard to case (user
// names are unique that way), and not when the name runs on into more name characters
// ("@alice" does not mention "ali").
bool mentionsUser(const QString &content, const QString &username);

// Where the "@" stands of a name being written just before `cursor` ("@" and one or more
// name characters, the "@" at the start or after a character no name holds); -1 when none.
int mentionStart(const QString &text, int cursor);

// The window title: "Zarimok" with nothing waiting, else "(N) Zarimok".
QString attentionTitle(int waiting);

} // namespace zarimok
