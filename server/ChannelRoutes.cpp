/*
 * Serves the REST calls on communities and their rooms, members, roles and invites. Routes that
 * act within one community are wrapped by inChannel with the role they require, and their handlers
 * receive a ChannelAccess holding the community and the caller's role. Handlers that change
 * something validate first, then write through context.channels, and announce changes that concern
 * other members on context.events. Data that a signal needs and the write would erase is read
 * before the write.
 */
#include "ErrorTexts.h"
#include "RouteGroups.h"
#include "RouteGuards.h"
#include "ServiceContext.h"
#include "Validation.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using Method = QHttpServerRequest::Method;

namespace zarimok::server {

namespace {

// Compared with >=, so a user who owns two communities gets 409 when creating a third.
constexpr int maxOwnedChannels = 2;

HttpReply listChannels(ServiceContext &context, const RestRequest &request)
{
    return HttpReply::json(listToJson(context.channels.channelsOf(request.user.id)));
}

HttpReply createChannel(ServiceContext &context, const RestRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    const std::optional<QString> name = body ? textField(*body, "name"_L1) : std::nullopt;
    if (!name)
        return HttpReply::error(400, errors::invalidBody());
    if (const auto refusal = nameRefusal(name->trimmed(), errors::invalidChannelName()))
        return HttpReply::error(400, *refusal);
    if (context.channels.ownedCount(request.user.id) >= maxOwnedChannels)
        return HttpReply::error(409, errors::ownedChannelLimit());
    // The creator also becomes a member, so an owned community counts towards this limit as well
    // as the one above.
    if (context.channels.membershipCount(request.user.id) >= limits::channelsPerUser)
        return HttpReply::error(409, errors::joinedChannelLimit());
    return HttpReply::json(
        context.channels.createChannel(name->trimmed(), request.user.id).toJson(), 201);
}

HttpReply getChannel(ServiceContext &context, const RestRequest &request,
                     const ChannelAccess &access)
{
    const ChannelSummary &channel = access.channel;
    // The rooms are read for the calling user because each one carries that user's own unread
    // count.
    const ChannelDetail detail{channel.id, channel.name, channel.ownerId,
                               context.channels.rooms(channel.id, request.user.id),
                               context.channels.members(channel.id)};
    return HttpReply::json(detail.toJson());
}

HttpReply deleteChannel(ServiceContext &context, const RestRequest &, const ChannelAccess &access)
{
    // Room and member ids are collected before the deletion, which takes their rows along.
    // Afterwards nothing in the store could say whom to tell or which rooms had closed.
    const QString channelId = access.channel.id;
    QStringList roomIds;
    for (const RoomRef &room : context.channels.roomRefs(channelId))
        roomIds.append(room.id);
    const QStringList memberIds = context.channels.memberIds(channelId);
    context.channels.deleteChannel(channelId);
    Q_EMIT context.events->channelDeleted(channelId, roomIds, memberIds);
    return HttpReply::noContent();
}

HttpReply createRoom(ServiceContext &context, const RestRequest &request,
                     const ChannelAccess &access)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    const std::optional<QString> name = body ? textField(*body, "name"_L1) : std::nullopt;
    const std::optional<QString> kind = body ? textField(*body, "kind"_L1) : std::nullopt;
    if (!name || !kind)
        return HttpReply::error(400, errors::invalidBody());
    if (const auto refusal = nameRefusal(name->trimmed(), errors::invalidRoomName()))
        return HttpReply::error(400, *refusal);
    // The kind is matched exactly: "TEXT" passes, "text" is refused.
    if (*kind != u"TEXT" && *kind != u"VOICE")
        return HttpReply::error(400, errors::invalidRoomKind());
    const QString channelId = access.channel.id;
    if (context.channels.roomCount(channelId) >= limits::roomsPerChannel)
        return HttpReply::error(409, errors::roomLimit());
    const Room room = context.channels.createRoom(channelId, name->trimmed(), *kind);
    Q_EMIT context.events->roomCreated(channelId, room);
    return HttpReply::json(room.toJson(), 201);
}

HttpReply deleteRoom(ServiceContext &context, const RestRequest &request,
                     const ChannelAccess &access)
{
    const QString channelId = access.channel.id;
    const std::optional<RoomRef> room = context.channels.room(request.params.at(1));
    // The room is looked up by its id alone, so it must be matched with the community in the path.
    // The caller's role was checked for that community only, and without this test a manager there
    // could delete a room elsewhere.
    if (!room || room->channelId != channelId)
        return HttpReply::error(404, errors::roomNotFound());
    const QStringList memberIds = context.channels.memberIds(channelId);
    context.channels.deleteRoom(room->id);
    Q_EMIT context.events->roomDeleted(channelId, room->toRoom(), memberIds);
    return HttpReply::noContent();
}

HttpReply setRole(ServiceContext &context, const RestRequest &request, const ChannelAccess &access)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    const std::optional<QString> role = body ? textField(*body, "role"_L1) : std::nullopt;
    if (!role)
        return HttpReply::error(400, errors::invalidBody());
    // "owner" cannot be handed out here, and the check below keeps the owner's role from being
    // changed. Together they keep the role in the members table in step with the community's
    // owner_id.
    if (*role != u"admin" && *role != u"member")
        return HttpReply::error(400, errors::invalidRole());
    const QString channelId = access.channel.id;
    std::optional<Member> target = context.channels.member(channelId, request.params.at(1));
    if (!target)
        return HttpReply::error(404, errors::memberNotFound());
    if (target->role == u"owner")
        return HttpReply::error(403, errors::ownerRoleFixed());
    context.channels.setRole(channelId, target->id, *role);
    // The member was read before the update, so the copy is brought up to date for the signal and
    // the reply instead of being read again.
    target->role = *role;
    Q_EMIT context.events->memberUpdated(channelId, *target);
    return HttpReply::json(target->toJson());
}

// The user's own id leaves the community; any other id is a removal, which follows the rules
// of changing roles: a manager may remove anyone but the owner.
HttpReply removeMember(ServiceContext &context, const RestRequest &request,
                       const ChannelAccess &access)
{
    const QString channelId = access.channel.id;
    const QString targetId = request.params.at(1);
    if (targetId == request.user.id) {
        // A community must keep its owner, who can delete it but not leave it.
        if (access.role == u"owner")
            return HttpReply::error(403, errors::ownerCannotLeave());
    } else {
        // The route asks only for membership, since anyone may leave. The stronger requirement for
        // removing somebody else is therefore checked here.
        if (!roleMeets(access.role, Requirement::Manager))
            return HttpReply::error(403, errors::notAllowed());
        const std::optional<QString> targetRole = context.channels.roleOf(channelId, targetId);
        if (!targetRole)
            return HttpReply::error(404, errors::memberNotFound());
        if (*targetRole == u"owner")
            return HttpReply::error(403, errors::ownerCannotBeRemoved());
    }
    // Read before the removal, so the list still includes the one who goes.
    const QStringList memberIds = context.channels.memberIds(channelId);
    context.channels.removeMember(channelId, targetId);
    Q_EMIT context.events->memberLeft(channelId, targetId, memberIds);
    return HttpReply::noContent();
}

HttpReply createInvite(ServiceContext &context, const RestRequest &request,
                       const ChannelAccess &access)
{
    // Codes do not run out once used and never expire, so a community needs only a few; at
    // the limit the newest code is handed out again rather than leaving nobody able to invite.
    if (context.channels.inviteCount(access.channel.id) >= limits::invitesPerChannel) {
        // Answers 200 because nothing was created. If no newest code is found, control falls
        // through and a new one is made with 201.
        if (const std::optional<QString> newest = context.channels.newestInvite(access.channel.id))
            return HttpReply::json(InviteCode{*newest}.toJson(), 200);
    }
    const QString code = context.channels.createInvite(access.channel.id, request.user.id);
    return HttpReply::json(InviteCode{code}.toJson(), 201);
}

HttpReply joinInvite(ServiceContext &context, const RestRequest &request)
{
    // Codes are upper case; the join form upper-cases too, so accept any case.
    const std::optional<QString> channelId =
        context.channels.channelForInvite(request.params.at(0).toUpper());
    // An unknown code and a code whose community cannot be found end in the same 404.
    const std::optional<ChannelSummary> channel =
        channelId ? context.channels.channel(*channelId) : std::nullopt;
    if (!channel)
        return HttpReply::error(404, errors::inviteNotFound());
    // Joining again is no change, whatever the limits.
    if (!context.channels.roleOf(channel->id, request.user.id)) {
        // Two separate limits apply to a newcomer: how many communities the user is in, and how
        // many members this one has.
        if (context.channels.membershipCount(request.user.id) >= limits::channelsPerUser)
            return HttpReply::error(409, errors::joinedChannelLimit());
        if (context.channels.memberCount(channel->id) >= limits::membersPerChannel)
            return HttpReply::error(409, errors::memberLimit());
    }
    // addMember returns false when the user was already in, so the signal goes out only for a real
    // join. The reply is the same either way.
    if (context.channels.addMember(channel->id, request.user.id))
        Q_EMIT context.events->memberJoined(channel->id, request.user.id);
    return HttpReply::json(channel->toJson());
}

} // namespace

// Each {} in a path becomes one entry of request.params, in order: for /channels/{}/members/{} the
// member's id is params.at(1). A handler that reads params depends on the shape of its path here.
void addChannelRoutes(Router &router, ServiceContext &context)
{
    constexpr auto session = Router::Access::Session;
    constexpr auto member = Requirement::Member;
    constexpr auto manager = Requirement::Manager;
    router.add(Method::Get, u"/channels", session, context, listChannels);
    router.add(Method::Post, u"/channels", session, context, createChannel);
    router.add(Method::Get, u"/channels/{}", session, inChannel(context, member, getChannel));
    router.add(Method::Delete, u"/channels/{}", session,
               inChannel(context, Requirement::Owner, deleteChannel));
    router.add(Method::Post, u"/channels/{}/sub-channels", session,
               inChannel(context, manager, createRoom));
    router.add(Method::Delete, u"/channels/{}/sub-channels/{}", session,
               inChannel(context, manager, deleteRoom));
    router.add(Method::Post, u"/channels/{}/members/{}/role", session,
               inChannel(context, manager, setRole));
    // Plain membership is enough at this point because removeMember itself tells leaving from
    // removing.
    router.add(Method::Delete, u"/channels/{}/members/{}", session,
               inChannel(context, member, removeMember));
    router.add(Method::Post, u"/channels/{}/invites", session,
               inChannel(context, member, createInvite));
    // Not wrapped by inChannel: the caller is usually no member yet, and the path holds a code
    // instead of a community's id.
    router.add(Method::Post, u"/invites/{}/join", session, context, joinInvite);
}

} // namespace zarimok::server
