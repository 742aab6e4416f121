#include "Access.h"
#include "ErrorTexts.h"
#include "RouteGroups.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Validation.h"

using namespace Qt::Literals::StringLiterals;
using Method = QHttpServerRequest::Method;

namespace zarimok::server {

namespace {

HttpReply listMessages(ServiceContext &context, const RestRequest &request)
{
    const auto access = checkRoomAccess(context.channels, request.params.at(0), request.user.id);
    if (const auto *denied = std::get_if<HttpReply>(&access))
        return *denied;
    return HttpReply::json(listToJson(
        context.messages.latest(std::get<RoomAccess>(access).room.id, limits::listedMessages)));
}

HttpReply markRead(ServiceContext &context, const RestRequest &request)
{
    const auto access = checkRoomAccess(context.channels, request.params.at(0), request.user.id);
    if (const auto *denied = std::get_if<HttpReply>(&access))
        return *denied;
    context.messages.markRead(std::get<RoomAccess>(access).room.id, request.user.id);
    return HttpReply::noContent();
}

HttpReply sendMessage(ServiceContext &context, const RestRequest &request)
{
    const auto access = checkRoomAccess(context.channels, request.params.at(0), request.user.id);
    if (const auto *denied = std::get_if<HttpReply>(&access))
        return *denied;
    const RoomRef &room = std::get<RoomAccess>(access).room;
    const std::optional<QJsonObject> body = request.jsonObject();
    const std::optional<QString> content = body ? textField(*body, "content"_L1) : std::nullopt;
    if (!content)
        return HttpReply::error(400, errors::invalidBody());
    if (const QString problem = messageContentProblem(*content); !problem.isEmpty())
        return HttpReply::error(400, problem);
    if (room.isVoice())
        return HttpReply::error(400, errors::notATextRoom());
    const Message message = context.messages.add(room.id, request.user, *content);
    Q_EMIT context.events->messageCreated(message, room.channelId);
    return HttpReply::json(message.toJson(), 201);
}

} // namespace

void addMessageRoutes(Router &router, ServiceContext &context)
{
    const auto bind = [&context](HttpReply (*handler)(ServiceContext &, const RestRequest &)) {
        return
            [&context, handler](const RestRequest &request) { return handler(context, request); };
    };
    constexpr auto session = Router::Access::Session;
    router.add(Method::Get, u"/channels/{}/messages", session, bind(listMessages));
    router.add(Method::Post, u"/channels/{}/messages", session, bind(sendMessage));
    router.add(Method::Post, u"/channels/{}/read", session, bind(markRead));
}

} // namespace zarimok::server
