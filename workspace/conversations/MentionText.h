#pragma once

#include <QString>

namespace zarimok {

// Whether `content` names `username` as "@username": compared without regard to case (user
// names are unique that way), and not when the name runs on into more name characters
// ("@alice" does not mention "ali").
bool mentionsUser(const QString &content, const QString &username);

// The window title: "Zarimok" with nothing waiting, else "(N) Zarimok".
QString attentionTitle(int waiting);

} // namespace zarimok
