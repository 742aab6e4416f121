/*
 * Declares the logging categories that the host's sources share.
 */
#pragma once

#include <QLoggingCategory>

namespace zarimok {

Q_DECLARE_LOGGING_CATEGORY(lcHost)
Q_DECLARE_LOGGING_CATEGORY(lcHostAssets)
Q_DECLARE_LOGGING_CATEGORY(lcHostLinks)

} // namespace zarimok
