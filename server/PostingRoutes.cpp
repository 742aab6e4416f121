/*
 * Builds a handler that passes the path's id, the caller and the body's content to a posting rule.
 */
#include "PostingRoutes.h"

#include "RouteGuards.h"

namespace zarimok::server {

Router::Handler postingRoute(ServiceContext &context, PostingRule rule)
{
    return [&context, rule](const RestRequest &request) {
        return created(rule(context, request.user, request.params.at(0), messageContent(request)));
    };
}

} // namespace zarimok::server
