#include "ErrorTexts.h"
#include "MessagePages.h"
#include "PostingRoutes.h"
#include "RouteGroups.h"
#include "RouteGuards.h"
#include "ServiceContext.h"
#include "Validation.h"

using namespace Qt::Literals::StringLiterals;
using Method = QHttpServerRequest::Method;

namespace zarimok::server {

namespace {

HttpReply openDm(ServiceContext &context, const RestRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    // A missing or malformed body and a missing `userId` both end up as an empty optional, hence
    // one 400 answer for both.
    const std::optional<QString> userId = body ? textField(*body, "userId"_L1) : std::nullopt;
    if (!userId)
        return HttpReply::error(400, errors::invalidBody());
    const std::optional<User> peer = context.users.findById(*userId);
    if (!peer)
        return HttpReply::error(404, errors::userNotFound());
    // Opening a conversation with oneself skips the shared community check, so it also works for a
    // user who is in no community.
    if (peer->id != request.user.id && !context.channels.shareChannel(request.user.id, peer->id))
        return HttpReply::error(403, errors::noSharedChannel());
    return HttpReply::json(context.dms.open(request.user, *peer).toJson());
}

HttpReply listDms(ServiceContext &context, const RestRequest &request)
{
    return HttpReply::json(listToJson(context.dms.conversationsOf(request.user.id)));
}

HttpReply listDmMessages(ServiceContext &context, const RestRequest &request,
                         const DmStore::Participants &conversation)
{
    const QString conversationId = conversation.id;
    return listTimeline(request,
                        {[&](int limit) { return context.dms.latest(conversationId, limit); },
                         [&](const QString &beforeId, int limit) {
                             return context.dms.before(conversationId, beforeId, limit);
                         }});
}

HttpReply markDmRead(ServiceContext &context, const RestRequest &request,
                     const DmStore::Participants &conversation)
{
    context.dms.markRead(conversation.id, request.user.id);
    return HttpReply::noContent();
}

} // namespace

void addDmRoutes(Router &router, ServiceContext &context)
{
    constexpr auto session = Router::Access::Session;
    router.add(Method::Post, u"/dms", session, context, openDm);
    router.add(Method::Get, u"/dms", session, context, listDms);
    router.add(Method::Get, u"/dms/{}/messages", session, inConversation(context, listDmMessages));
    router.add(Method::Post, u"/dms/{}/messages", session,
               postingRoute(context, postDirectMessage));
    router.add(Method::Post, u"/dms/{}/read", session, inConversation(context, markDmRead));
}

} // namespace zarimok::server
