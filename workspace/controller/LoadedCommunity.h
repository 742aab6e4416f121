#pragma once

#include "Records.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

namespace zarimok {

class MemberListModel;
class RoomListModel;
class VoiceRosters;

// The loaded detail of the selected community and the models the views draw from it: text
// rooms, voice rooms, online and offline members. Records are replaced whole; every change
// reaches the models as the rows it touches.
class LoadedCommunity : public QObject
{
    Q_OBJECT

public:
    using OnlineCheck = std::function<bool(const QString &userId)>;

    // `rosters` tells who is in voice; `isOnline` who is online. Both outlive this object.
    LoadedCommunity(VoiceRosters *rosters, OnlineCheck isOnline, QObject *parent = nullptr);

    const std::optional<ChannelDetail> &detail() const { return m_detail; }
    // The user names of the members other than `userId`, in the service's order.
    QStringList memberNamesExcept(const QString &userId) const;
    RoomListModel *textRooms() const { return m_textRooms; }
    RoomListModel *voiceRooms() const { return m_voiceRooms; }
    MemberListModel *onlineMembers() const { return m_onlineMembers; }
    MemberListModel *offlineMembers() const { return m_offlineMembers; }

    // Fields of the loaded detail; empty while none is loaded.
    QString id() const { return m_detail ? m_detail->id : QString(); }
    QString name() const { return m_detail ? m_detail->name : QString(); }
    QString ownerId() const { return m_detail ? m_detail->ownerId : QString(); }
    int roomCount() const { return m_detail ? int(m_detail->rooms.size()) : 0; }

    const Room *room(const QString &roomId) const;
    const Member *member(const QString &memberId) const;
    QString firstRoomId() const;
    // The member's role; empty when he is not listed.
    QString roleOf(const QString &memberId) const;

    void set(const ChannelDetail &detail);
    void clear();
    // Appends the room unless one with its id is listed; false when nothing changed.
    bool addRoom(const Room &room);
    // Adds the rooms not listed yet, in their order, with one change per room list; returns
    // how many were added.
    qsizetype addRooms(const QList<Room> &rooms);
    void removeRoom(const QString &roomId);
    void bumpUnread(const QString &roomId);
    void clearUnread(const QString &roomId);
    // Replaces the member with the same id.
    void replaceMember(const Member &member);
    // Appends the member, or replaces him when he is listed already.
    void addMember(const Member &member);
    void removeMember(const QString &memberId);
    // Presence or voice rosters changed: members move between the online and offline lists.
    void refreshMembers();
    // Only these members' presence changed: each one moves to the list he now belongs in, at
    // his place in the service's order, without rebuilding either list.
    void refreshPresence(const QSet<QString> &changedIds);

private:
    void replaceRoom(const Room &room);
    void refreshRooms();
    void movePresence(const QString &memberId);

    VoiceRosters *m_rosters;
    OnlineCheck m_isOnline;
    std::optional<ChannelDetail> m_detail;
    // Each member's place in the service's order, for placing one who changes lists.
    QHash<QString, qsizetype> m_memberOrder;
    RoomListModel *m_textRooms;
    RoomListModel *m_voiceRooms;
    MemberListModel *m_onlineMembers;
    MemberListModel *m_offlineMembers;
};

} // namespace zarimok
