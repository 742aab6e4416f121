/*
 * Decides whether a user may act on a channel or room, for route handlers that need a yes or a
 * finished refusal. Each check looks up the object first and the caller's role second, and returns
 * either both or the HttpReply to send. Roles are plain strings from the store, and roleMeets
 * ranks them.
 */
#include "Access.h"

#include "ErrorTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

bool roleMeets(const QString &role, Requirement requirement)
{
    // "admin" meets Member and Manager but not Owner. A role text not listed here meets nothing.
    switch (requirement) {
    case Requirement::Member:
        return role == u"owner" || role == u"admin" || role == u"member";
    case Requirement::Manager:
        return role == u"owner" || role == u"admin";
    case Requirement::Owner:
        return role == u"owner";
    }
    return false;
}

std::variant<ChannelAccess, HttpReply> checkChannelAccess(const ChannelStore &store,
                                                          const QString &channelId,
                                                          const QString &userId,
                                                          Requirement requirement)
{
    const std::optional<ChannelSummary> channel = store.channel(channelId);
    if (!channel)
        return HttpReply::error(404, errors::channelNotFound());
    const std::optional<QString> role = store.roleOf(channelId, userId);
    if (!role)
        return HttpReply::error(403, errors::notAMember());
    // Reached only by members, so the refusal can name the missing right instead of missing
    // membership.
    if (!roleMeets(*role, requirement)) {
        return HttpReply::error(403, requirement == Requirement::Owner ? errors::ownerOnly()
                                                                       : errors::notAllowed());
    }
    return ChannelAccess{*channel, *role};
}

std::variant<RoomAccess, HttpReply> checkRoomAccess(const ChannelStore &store,
                                                    const QString &roomId, const QString &userId)
{
    const std::optional<RoomRef> room = store.room(roomId);
    if (!room)
        return HttpReply::error(404, errors::roomNotFound());
    // A room has no roles of its own; those of its channel apply, and any role will do.
    const std::optional<QString> role = store.roleOf(room->channelId, userId);
    if (!role)
        return HttpReply::error(403, errors::notAMember());
    return RoomAccess{*room, *role};
}

} // namespace zarimok::server
