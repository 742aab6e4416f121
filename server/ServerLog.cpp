#include "ServerLog.h"

namespace zarimok::server {

Q_LOGGING_CATEGORY(lcServer, "zarimok.server")
Q_LOGGING_CATEGORY(lcHttp, "zarimok.server.http")
Q_LOGGING_CATEGORY(lcGateway, "zarimok.server.gateway")
Q_LOGGING_CATEGORY(lcStore, "zarimok.server.store")

} // namespace zarimok::server
