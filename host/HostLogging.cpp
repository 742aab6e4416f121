#include "HostLogging.h"

namespace zarimok {

Q_LOGGING_CATEGORY(lcHost, "zarimok.host")
Q_LOGGING_CATEGORY(lcHostAssets, "zarimok.host.assets")
Q_LOGGING_CATEGORY(lcHostLinks, "zarimok.host.links")

} // namespace zarimok
