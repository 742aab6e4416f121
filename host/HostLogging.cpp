/*
 * Defines the host's logging categories, which let info messages and above through by default.
 */
#include "HostLogging.h"

namespace zarimok {

Q_LOGGING_CATEGORY(lcHost, "zarimok.host", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHostAssets, "zarimok.host.assets", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHostLinks, "zarimok.host.links", QtInfoMsg)

} // namespace zarimok
