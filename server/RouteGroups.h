#pragma once

namespace zarimok::server {

class Router;
struct ServiceContext;

// Each group of REST operations adds its routes.
void addAuthRoutes(Router &router, ServiceContext &context);
void addChannelRoutes(Router &router, ServiceContext &context);
void addMessageRoutes(Router &router, ServiceContext &context);
void addDmRoutes(Router &router, ServiceContext &context);
void addMediaRoutes(Router &router, ServiceContext &context);
void addMessageEditRoutes(Router &router, ServiceContext &context);

} // namespace zarimok::server
