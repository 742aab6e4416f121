#pragma once

#include "ChannelStore.h"
#include "DmStore.h"
#include "Refusal.h"

namespace zarimok::server {

// Who may do what in a community.
enum class Requirement {
    Member,  // see it, its rooms, members and messages; write; create invites
    Manager, // create and delete rooms, change roles: the owner and admins
    Owner,   // delete the community
};

bool roleMeets(const QString &role, Requirement requirement);

struct ChannelAccess
{
    ChannelSummary channel;
    QString role;
};
struct RoomAccess
{
    RoomRef room;
    QString role;
};

// The one access check of the service, for REST and the gateway alike. Each gives what the
// caller may use, or the refusal: 404 when it does not exist, 403 when the caller is not a
// member (or participant) or his role falls short.
Allowed<ChannelAccess> checkChannelAccess(const ChannelStore &store, const QString &channelId,
                                          const QString &userId, Requirement requirement);
Allowed<RoomAccess> checkRoomAccess(const ChannelStore &store, const QString &roomId,
                                    const QString &userId);
Allowed<DmStore::Participants>
checkConversationAccess(const DmStore &store, const QString &conversationId, const QString &userId);

} // namespace zarimok::server
