#include "ErrorTexts.h"
#include "RouteGroups.h"
#include "RouteGuards.h"
#include "ServiceContext.h"
#include "Validation.h"

using Method = QHttpServerRequest::Method;

namespace zarimok::server {

namespace {

HttpReply listMessages(ServiceContext &context, const RestRequest &, const RoomAccess &access)
{
    return HttpReply::json(
        listToJson(context.messages.latest(access.room.id, limits::listedMessages)));
}

HttpReply markRead(ServiceContext &context, const RestRequest &request, const RoomAccess &access)
{
    context.messages.markRead(access.room.id, request.user.id);
    return HttpReply::noContent();
}

HttpReply sendMessage(ServiceContext &context, const RestRequest &request,
                      const RoomAccess &access)
{
    const RoomRef &room = access.room;
    const auto content = messageContent(request);
    if (const auto *refused = std::get_if<HttpReply>(&content))
        return *refused;
    if (room.isVoice())
        return HttpReply::error(400, errors::notATextRoom());
    if (!context.messagesByAccount.take(request.user.id))
        return HttpReply::error(429, errors::tooManyRequests());
    const Message message = context.messages.add(room.id, request.user, std::get<QString>(content));
    Q_EMIT context.events->messageCreated(message, room.channelId);
    return HttpReply::json(message.toJson(), 201);
}

} // namespace

void addMessageRoutes(Router &router, ServiceContext &context)
{
    constexpr auto session = Router::Access::Session;
    router.add(Method::Get, u"/channels/{}/messages", session, inRoom(context, listMessages));
    router.add(Method::Post, u"/channels/{}/messages", session, inRoom(context, sendMessage));
    router.add(Method::Post, u"/channels/{}/read", session, inRoom(context, markRead));
}

} // namespace zarimok::server
