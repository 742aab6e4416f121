#pragma once

#include "ChannelStore.h"
#include "HttpReply.h"

#include <optional>
#include <variant>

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

// The community and the caller's role in it, or the reply that refuses: 404 when it does not
// exist, 403 when the caller is not a member or his role falls short.
std::variant<ChannelAccess, HttpReply> checkChannelAccess(const ChannelStore &store,
                                                          const QString &channelId,
                                                          const QString &userId,
                                                          Requirement requirement);
std::variant<RoomAccess, HttpReply> checkRoomAccess(const ChannelStore &store,
                                                    const QString &roomId, const QString &userId);

} // namespace zarimok::server
