/*
 * Decides whether a user may touch a community, a room or a conversation. Each check first looks
 * up the thing itself, then the user's tie to it, and returns the records it read so that the
 * caller need not query again. Rooms carry no roles of their own: the role comes from the
 * community that holds them.
 */
#include "Access.h"

#include "ErrorTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

bool roleMeets(const QString &role, Requirement requirement)
{
    // Roles are compared by exact text, so an unknown role meets no requirement. For example,
    // "admin" meets Member and Manager but not Owner.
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

Allowed<ChannelAccess> checkChannelAccess(const ChannelStore &store, const QString &channelId,
                                          const QString &userId, Requirement requirement)
{
    const std::optional<ChannelSummary> channel = store.channel(channelId);
    if (!channel)
        return Refusal{404, errors::channelNotFound()};
    // A missing role means that the user is no member, which is a different refusal from a role
    // that falls short.
    const std::optional<QString> role = store.roleOf(channelId, userId);
    if (!role)
        return Refusal{403, errors::notAMember()};
    if (!roleMeets(*role, requirement))
        return Refusal{403, requirement == Requirement::Owner ? errors::ownerOnly()
                                                              : errors::notAllowed()};
    return ChannelAccess{*channel, *role};
}

Allowed<RoomAccess> checkRoomAccess(const ChannelStore &store, const QString &roomId,
                                    const QString &userId)
{
    const std::optional<RoomRef> room = store.room(roomId);
    if (!room)
        return Refusal{404, errors::roomNotFound()};
    // The community's id comes from the stored room, not from the caller.
    const std::optional<QString> role = store.roleOf(room->channelId, userId);
    if (!role)
        return Refusal{403, errors::notAMember()};
    return RoomAccess{*room, *role};
}

Allowed<DmStore::Participants>
checkConversationAccess(const DmStore &store, const QString &conversationId, const QString &userId)
{
    const std::optional<DmStore::Participants> conversation = store.participants(conversationId);
    if (!conversation)
        return Refusal{404, errors::conversationNotFound()};
    if (!conversation->includes(userId))
        return Refusal{403, errors::notAParticipant()};
    return *conversation;
}

} // namespace zarimok::server
