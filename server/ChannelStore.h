#pragma once

#include "Records.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

namespace zarimok::server {

// A room together with the community it belongs to.
struct RoomRef
{
    QString id;
    QString channelId;
    QString name;
    QString kind;

    bool isVoice() const { return kind == u"VOICE"; }
    Room toRoom() const { return {id, name, kind, 0}; }
};

// Communities, their rooms, members and invites. Lists come in creation order.
class ChannelStore
{
public:
    explicit ChannelStore(QSqlDatabase db)
        : m_db(std::move(db))
    {
    }

    QList<ChannelSummary> channelsOf(const QString &userId) const;
    QStringList channelIdsOf(const QString &userId) const;
    int ownedCount(const QString &userId) const;
    // How many communities the user belongs to, owned ones included.
    int membershipCount(const QString &userId) const;
    int memberCount(const QString &channelId) const;
    int roomCount(const QString &channelId) const;
    int inviteCount(const QString &channelId) const;
    // The code made last for the community, if any.
    std::optional<QString> newestInvite(const QString &channelId) const;
    ChannelSummary createChannel(const QString &name, const QString &ownerId);
    std::optional<ChannelSummary> channel(const QString &channelId) const;
    void deleteChannel(const QString &channelId);

    // The user's role in the community, or no value when he is not a member.
    std::optional<QString> roleOf(const QString &channelId, const QString &userId) const;
    QList<Member> members(const QString &channelId) const;
    std::optional<Member> member(const QString &channelId, const QString &userId) const;
    QStringList memberIds(const QString &channelId) const;
    void setRole(const QString &channelId, const QString &userId, const QString &role);
    // True when the user was not a member before.
    bool addMember(const QString &channelId, const QString &userId);
    // The user's read marks in the community go with him.
    void removeMember(const QString &channelId, const QString &userId);
    // Everybody who shares at least one community with the user, the user included.
    QStringList coMemberIds(const QString &userId) const;
    bool shareChannel(const QString &userA, const QString &userB) const;

    // The rooms with `unreadCount` counted for `userId`.
    QList<Room> rooms(const QString &channelId, const QString &userId) const;
    QList<RoomRef> roomRefs(const QString &channelId) const;
    Room createRoom(const QString &channelId, const QString &name, const QString &kind);
    std::optional<RoomRef> room(const QString &roomId) const;
    void deleteRoom(const QString &roomId);

    QString createInvite(const QString &channelId, const QString &createdBy);
    std::optional<QString> channelForInvite(const QString &code) const;

private:
    int countOf(const QString &sql, const QString &id) const;

    QSqlDatabase m_db;
};

} // namespace zarimok::server
