/*
 * Serves the route that hands a signed-in user a LiveKit token. The body names the room,
 * checkRoomAccess decides whether the caller may enter, and only then is a token signed and
 * returned with the server's URL.
 */
#include "Access.h"
#include "ErrorTexts.h"
#include "MediaGrants.h"
#include "RouteGroups.h"
#include "Router.h"
#include "ServiceContext.h"

using namespace Qt::Literals::StringLiterals;
using Method = QHttpServerRequest::Method;

namespace zarimok::server {

namespace {

HttpReply liveKitToken(ServiceContext &context, const RestRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    // A body that isn't a JSON object and a missing or non-string channelId both end as no value,
    // giving one 400 reply.
    const std::optional<QString> roomId = body ? textField(*body, "channelId"_L1) : std::nullopt;
    if (!roomId)
        return HttpReply::error(400, errors::invalidBody());
    const auto access = checkRoomAccess(context.channels, *roomId, request.user.id);
    if (const auto *denied = std::get_if<HttpReply>(&access))
        return *denied;
    const RoomRef &room = std::get<RoomAccess>(access).room;
    if (!room.isVoice())
        return HttpReply::error(400, errors::notAVoiceRoom());
    const QByteArray token =
        makeLiveKitToken(context.liveKit, request.user.id, request.user.username, room.id);
    // The token is base64url text and dots, so Latin-1 conversion loses nothing.
    return HttpReply::json(MediaGrant{context.liveKit.url, QString::fromLatin1(token)}.toJson());
}

} // namespace

void addMediaRoutes(Router &router, ServiceContext &context)
{
    router.add(Method::Post, u"/livekit/token", Router::Access::Session, context, liveKitToken);
}

} // namespace zarimok::server
