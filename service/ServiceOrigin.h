#pragma once

#include <QUrl>

namespace zarimok {

// The community service's origin, fixed when the program is built.
QUrl serviceOrigin();

} // namespace zarimok
