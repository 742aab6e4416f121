/*
 * Declares the log categories so that other sources can log to them.
 */
#pragma once

#include <QLoggingCategory>

namespace zarimok::server {

Q_DECLARE_LOGGING_CATEGORY(lcServer)
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
Q_DECLARE_LOGGING_CATEGORY(lcGateway)
Q_DECLARE_LOGGING_CATEGORY(lcStore)

} // namespace zarimok::server
