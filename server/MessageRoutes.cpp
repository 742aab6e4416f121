/*
 * Registers the routes that list a room's messages, post to it and mark it read. Listing and
 * marking go through inRoom, which checks access before the handler runs.
 */
#include "MessagePages.h"
#include "PostingRoutes.h"
#include "RouteGroups.h"
#include "RouteGuards.h"
#include "ServiceContext.h"
#include "Validation.h"

using Method = QHttpServerRequest::Method;

namespace zarimok::server {

namespace {

HttpReply listMessages(ServiceContext &context, const RestRequest &request,
                       const RoomAccess &access)
{
    const QString roomId = access.room.id;
    // These lambdas borrow local variables by reference. That holds because listTimeline calls
    // them before it returns; they must not be kept for later.
    return listTimeline(request, {[&](int limit) { return context.messages.latest(roomId, limit); },
                                  [&](const QString &beforeId, int limit) {
                                      return context.messages.before(roomId, beforeId, limit);
                                  }});
}

HttpReply markRead(ServiceContext &context, const RestRequest &request, const RoomAccess &access)
{
    context.messages.markRead(access.room.id, request.user.id);
    return HttpReply::noContent();
}

} // namespace

void addMessageRoutes(Router &router, ServiceContext &context)
{
    constexpr auto session = Router::Access::Session;
    router.add(Method::Get, u"/channels/{}/messages", session, inRoom(context, listMessages));
    // No inRoom here: postRoomMessage makes the access check itself, as its first step.
    router.add(Method::Post, u"/channels/{}/messages", session,
               postingRoute(context, postRoomMessage));
    router.add(Method::Post, u"/channels/{}/read", session, inRoom(context, markRead));
}

} // namespace zarimok::server
