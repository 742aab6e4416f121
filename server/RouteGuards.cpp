/*
 * Wraps route handlers in an access check on the first path parameter. Each public function picks
 * the check for its kind of target and hands it to guarded, which runs it on each request and
 * passes what it found to the handler.
 */
#include "RouteGuards.h"

#include "ServiceContext.h"

namespace zarimok::server {

namespace {

template <typename Granted, typename Check>
Router::Handler guarded(ServiceContext &context, Check check, GrantedHandler<Granted> handler)
{
    // The handler outlives this call, so check and handler are copied in, while context is held by
    // reference and must outlive the router's routes.
    return [&context, check, handler](const RestRequest &request) {
        return whenAllowed(
            check(context, request.params.at(0), request.user.id),
            [&](const Granted &granted) { return handler(context, request, granted); });
    };
}

} // namespace

Router::Handler inChannel(ServiceContext &context, Requirement requirement,
                          GrantedHandler<ChannelAccess> handler)
{
    // The requirement is fixed when the route is built and copied into the check, so it applies to
    // each later request.
    const auto check = [requirement](const ServiceContext &context, const QString &channelId,
                                     const QString &userId) {
        return checkChannelAccess(context.channels, channelId, userId, requirement);
    };
    return guarded(context, check, handler);
}

Router::Handler inRoom(ServiceContext &context, GrantedHandler<RoomAccess> handler)
{
    const auto check = [](const ServiceContext &context, const QString &roomId,
                          const QString &userId) {
        return checkRoomAccess(context.channels, roomId, userId);
    };
    return guarded(context, check, handler);
}

Router::Handler inConversation(ServiceContext &context,
                               GrantedHandler<DmStore::Participants> handler)
{
    const auto check = [](const ServiceContext &context, const QString &conversationId,
                          const QString &userId) {
        return checkConversationAccess(context.dms, conversationId, userId);
    };
    return guarded(context, check, handler);
}

} // namespace zarimok::server
