/*
 * Keeps the detail of one community and derives four list models from it: text and voice rooms,
 * online and offline members. Most changes edit the detail first and then rebuild a pair of
 * models, while unread counts and small presence changes touch single rows. The member order is
 * renumbered with each rebuild of the member lists, and a member who changes lists is placed by
 * it. With no detail loaded, lookups come back empty and single changes do nothing.
 */
#include "LoadedCommunity.h"

#include "MemberListModel.h"
#include "RoomListModel.h"
#include "VoiceRosters.h"

#include <QSet>
#include <algorithm>

namespace zarimok {

LoadedCommunity::LoadedCommunity(VoiceRosters *rosters, OnlineCheck isOnline, QObject *parent)
    : QObject(parent)
    , m_rosters(rosters)
    , m_isOnline(std::move(isOnline))
    , m_textRooms(
          new RoomListModel([rosters](const QString &id) { return rosters->roster(id); }, this))
    , m_voiceRooms(
          new RoomListModel([rosters](const QString &id) { return rosters->roster(id); }, this))
    , m_onlineMembers(new MemberListModel(this))
    , m_offlineMembers(new MemberListModel(this))
{
}

// The pointer leads into the loaded detail and holds only until the room list changes or is
// cleared, so a caller that goes on to change the list copies the record first.
const Room *LoadedCommunity::room(const QString &roomId) const
{
    if (!m_detail || roomId.isEmpty())
        return nullptr;
    for (const Room &room : m_detail->rooms) {
        if (room.id == roomId)
            return &room;
    }
    return nullptr;
}

// As with rooms, the pointer is good only until the member list changes.
const Member *LoadedCommunity::member(const QString &memberId) const
{
    if (!m_detail)
        return nullptr;
    for (const Member &member : m_detail->members) {
        if (member.id == memberId)
            return &member;
    }
    return nullptr;
}

QString LoadedCommunity::firstRoomId() const
{
    return m_detail && !m_detail->rooms.isEmpty() ? m_detail->rooms.first().id : QString();
}

QString LoadedCommunity::roleOf(const QString &memberId) const
{
    const Member *found = member(memberId);
    return found ? found->role : QString();
}

void LoadedCommunity::set(const ChannelDetail &detail)
{
    m_detail = detail;
    refreshRooms();
    refreshMembers();
}

void LoadedCommunity::clear()
{
    m_detail.reset();
    refreshRooms();
    refreshMembers();
}

bool LoadedCommunity::addRoom(const Room &room)
{
    if (!m_detail || this->room(room.id))
        return false;
    m_detail->rooms.append(room);
    refreshRooms();
    return true;
}

qsizetype LoadedCommunity::addRooms(const QList<Room> &rooms)
{
    if (!m_detail)
        return 0;
    // The set replaces a scan of the whole list for each new room, which matters when thousands
    // arrive in one batch.
    QSet<QString> listed;
    listed.reserve(m_detail->rooms.size() + rooms.size());
    for (const Room &room : std::as_const(m_detail->rooms))
        listed.insert(room.id);
    qsizetype added = 0;
    for (const Room &room : rooms) {
        if (listed.contains(room.id))
            continue;
        // Recording the id here also catches repeats within the batch: with a listed, the input b,
        // a, b appends b once and returns 1.
        listed.insert(room.id);
        m_detail->rooms.append(room);
        ++added;
    }
    // A batch of rooms already listed leaves both models untouched.
    if (added > 0)
        refreshRooms();
    return added;
}

void LoadedCommunity::removeRoom(const QString &roomId)
{
    if (!m_detail)
        return;
    m_detail->rooms.removeIf([&roomId](const Room &room) { return room.id == roomId; });
    refreshRooms();
}

void LoadedCommunity::bumpUnread(const QString &roomId)
{
    if (const Room *listed = room(roomId)) {
        Room bumped = *listed;
        ++bumped.unreadCount;
        replaceRoom(bumped);
    }
}

void LoadedCommunity::clearUnread(const QString &roomId)
{
    // A count that is already zero is skipped, so opening a read room causes no model change.
    if (const Room *listed = room(roomId); listed && listed->unreadCount > 0) {
        Room cleared = *listed;
        cleared.unreadCount = 0;
        replaceRoom(cleared);
    }
}

void LoadedCommunity::replaceMember(const Member &member)
{
    if (!m_detail)
        return;
    // The record is overwritten where it stands, so the member keeps his place in the order.
    for (Member &listed : m_detail->members) {
        if (listed.id == member.id)
            listed = member;
    }
    refreshMembers();
}

void LoadedCommunity::addMember(const Member &member)
{
    if (!m_detail)
        return;
    // Ids must stay unique: a second record would show the member twice and overwrite his number
    // in the member order.
    if (this->member(member.id)) {
        replaceMember(member);
        return;
    }
    m_detail->members.append(member);
    refreshMembers();
}

void LoadedCommunity::removeMember(const QString &memberId)
{
    if (!m_detail)
        return;
    m_detail->members.removeIf([&memberId](const Member &member) { return member.id == memberId; });
    refreshMembers();
}

// Callers have already found the room, so a detail is loaded. Only one model is updated, which
// relies on the room staying text or voice as it was; both callers change nothing but the unread
// count.
void LoadedCommunity::replaceRoom(const Room &room)
{
    for (Room &listed : m_detail->rooms) {
        if (listed.id == room.id)
            listed = room;
    }
    RoomListModel *model = room.isVoice() ? m_voiceRooms : m_textRooms;
    if (const qsizetype row = model->indexOf(room.id); row >= 0)
        model->replaceAt(row, room);
}

// Splits the rooms by kind and keeps their order within each list. Without a detail both lists are
// empty, which is how clear empties the views.
void LoadedCommunity::refreshRooms()
{
    QList<Room> text;
    QList<Room> voice;
    if (m_detail) {
        for (const Room &room : std::as_const(m_detail->rooms))
            (room.isVoice() ? voice : text).append(room);
    }
    m_textRooms->replaceAll(text);
    m_voiceRooms->replaceAll(voice);
}

void LoadedCommunity::refreshMembers()
{
    QList<MemberRow> online;
    QList<MemberRow> offline;
    m_memberOrder.clear();
    if (m_detail) {
        m_memberOrder.reserve(m_detail->members.size());
        for (const Member &member : std::as_const(m_detail->members)) {
            // The size is read before the insertion, so members are numbered 0, 1, 2 in the order
            // of the detail.
            m_memberOrder.insert(member.id, m_memberOrder.size());
            // The voice flag is a snapshot, so a change in the voice rosters needs another refresh
            // to show.
            const MemberRow row{member, m_rosters->contains(member.id)};
            (m_isOnline(member.id) ? online : offline).append(row);
        }
    }
    m_onlineMembers->replaceAll(online);
    m_offlineMembers->replaceAll(offline);
}

void LoadedCommunity::refreshPresence(const QSet<QString> &changedIds)
{
    // Each move costs a pass over the lists' indexes; past a handful a rebuild is cheaper.
    constexpr qsizetype mostMoves = 16;
    // Sixteen changed ids are still moved one by one; seventeen lead to a rebuild.
    if (changedIds.size() > mostMoves)
        return refreshMembers();
    for (const QString &memberId : changedIds)
        movePresence(memberId);
}

// Expects the online check to give the new state already, and so looks for the member in the list
// he should be leaving.
void LoadedCommunity::movePresence(const QString &memberId)
{
    const qsizetype order = m_memberOrder.value(memberId, -1);
    if (order < 0)
        return;
    const bool online = m_isOnline(memberId);
    MemberListModel *from = online ? m_offlineMembers : m_onlineMembers;
    MemberListModel *to = online ? m_onlineMembers : m_offlineMembers;
    const qsizetype row = from->indexOf(memberId);
    // He is already in the right list, for instance when his presence changed and changed back
    // before this ran.
    if (row < 0)
        return;
    // Copied before the removal, which would leave a reference to the row dangling. The voice flag
    // travels with it unchanged.
    const MemberRow moved = from->at(row);
    from->removeAt(row);
    // The first row that comes later in the service's order.
    const QList<MemberRow> &rows = to->rows();
    // The binary search needs the rows sorted by member order; the rebuild creates them so and
    // each insertion here keeps them so. A member numbered 2 entering a list of 0, 1, 4 gets
    // position 2, ahead of 4.
    const auto place = std::partition_point(rows.begin(), rows.end(), [&](const MemberRow &r) {
        return m_memberOrder.value(r.member.id) < order;
    });
    to->insertUnique(place - rows.begin(), {moved});
}

QStringList LoadedCommunity::memberNamesExcept(const QString &userId) const
{
    QStringList names;
    if (!m_detail)
        return names;
    for (const Member &member : m_detail->members) {
        if (member.id != userId)
            names.append(member.username);
    }
    return names;
}

} // namespace zarimok
