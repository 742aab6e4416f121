/*
 * Defines the server's log categories, each silent below info level unless logging rules say
 * otherwise.
 */
#include "ServerLog.h"

namespace zarimok::server {

Q_LOGGING_CATEGORY(lcServer, "zarimok.server", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHttp, "zarimok.server.http", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGateway, "zarimok.server.gateway", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "zarimok.server.store", QtInfoMsg)

} // namespace zarimok::server
