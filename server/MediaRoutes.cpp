/*
 * Serves the route that gives a signed-in user a token for a voice room. The handler reads the
 * room id from the body, checks the user's access to that room, and only then has the token made
 * and returned together with the LiveKit address.
 */
#include "ErrorTexts.h"
#include "MediaGrants.h"
#include "RouteGroups.h"
#include "RouteGuards.h"
#include "ServiceContext.h"

using namespace Qt::Literals::StringLiterals;
using Method = QHttpServerRequest::Method;

namespace zarimok::server {

namespace {

HttpReply grantFor(const ServiceContext &context, const User &user, const RoomRef &room)
{
    // The kind of room is taken from the room found by the access check, not from the request, and
    // is tested before a token is made.
    if (!room.isVoice())
        return HttpReply::error(400, errors::notAVoiceRoom());
    const QByteArray token = makeLiveKitToken(context.liveKit, user.id, user.username, room.id);
    return HttpReply::json(MediaGrant{context.liveKit.url, QString::fromLatin1(token)}.toJson());
}

// The room comes in the body: the grant is for the room the client is about to join.
HttpReply liveKitToken(ServiceContext &context, const RestRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    // A body that is no JSON object and one without a usable "channelId" end in the same 400.
    const std::optional<QString> roomId = body ? textField(*body, "channelId"_L1) : std::nullopt;
    if (!roomId)
        return HttpReply::error(400, errors::invalidBody());
    return whenAllowed(
        checkRoomAccess(context.channels, *roomId, request.user.id),
        [&](const RoomAccess &access) { return grantFor(context, request.user, access.room); });
}

} // namespace

void addMediaRoutes(Router &router, ServiceContext &context)
{
    router.add(Method::Post, u"/livekit/token", Router::Access::Session, context, liveKitToken);
}

} // namespace zarimok::server
