/*
 * Stores communities, members, rooms and invites in SQL tables and returns them as plain structs.
 * Statements run through runSql on the shared connection m_db with their values bound in
 * placeholder order, and small row readers fill the structs by column position. The methods check
 * neither rights nor limits; the routes do that beforehand with the counts and roles offered here.
 * An optional result is empty when no row matches.
 */
#include "ChannelStore.h"

#include "Identifiers.h"
#include "Sql.h"

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// Expects the columns id, name, owner_id in this order. A SELECT that changes the order would mix
// up the fields without any error, since all are text.
ChannelSummary summaryFrom(const QSqlQuery &row)
{
    return {textAt(row, 0), textAt(row, 1), textAt(row, 2)};
}

// Expects the user's id, the username and the role within the community.
Member memberFrom(const QSqlQuery &row)
{
    return {textAt(row, 0), textAt(row, 1), textAt(row, 2)};
}

// Expects id, channel_id, name, kind; the community's id comes second.
RoomRef roomRefFrom(const QSqlQuery &row)
{
    return {textAt(row, 0), textAt(row, 1), textAt(row, 2), textAt(row, 3)};
}

QStringList firstColumn(QSqlQuery query)
{
    return allRows(std::move(query), firstText);
}

} // namespace

QList<ChannelSummary> ChannelStore::channelsOf(const QString &userId) const
{
    QSqlQuery query = runSql(m_db,
                             u"SELECT c.id, c.name, c.owner_id FROM channels c"
                             " JOIN members m ON m.channel_id = c.id WHERE m.user_id = ?"
                             " ORDER BY c.seq"_s,
                             {userId});
    return allRows(std::move(query), summaryFrom);
}

QStringList ChannelStore::channelIdsOf(const QString &userId) const
{
    return firstColumn(
        runSql(m_db, u"SELECT channel_id FROM members WHERE user_id = ?"_s, {userId}));
}

// The statement must have exactly one placeholder and give its number in the first column. No row
// counts as 0.
int ChannelStore::countOf(const QString &sql, const QString &id) const
{
    QSqlQuery query = runSql(m_db, sql, {id});
    return query.next() ? query.value(0).toInt() : 0;
}

int ChannelStore::ownedCount(const QString &userId) const
{
    return countOf(u"SELECT COUNT(*) FROM channels WHERE owner_id = ?"_s, userId);
}

int ChannelStore::membershipCount(const QString &userId) const
{
    return countOf(u"SELECT COUNT(*) FROM members WHERE user_id = ?"_s, userId);
}

int ChannelStore::memberCount(const QString &channelId) const
{
    return countOf(u"SELECT COUNT(*) FROM members WHERE channel_id = ?"_s, channelId);
}

int ChannelStore::roomCount(const QString &channelId) const
{
    return countOf(u"SELECT COUNT(*) FROM rooms WHERE channel_id = ?"_s, channelId);
}

int ChannelStore::inviteCount(const QString &channelId) const
{
    return countOf(u"SELECT COUNT(*) FROM invites WHERE channel_id = ?"_s, channelId);
}

ChannelSummary ChannelStore::createChannel(const QString &name, const QString &ownerId)
{
    // The id is made here, not by the database, so both inserts and the returned struct share it.
    const ChannelSummary channel{newIdentifier(), name, ownerId};
    // Both rows are written or neither. Without the owner's member row the community would be
    // missing from channelsOf, and roleOf would treat its owner as a stranger.
    inTransaction(m_db, [&] {
        runSql(m_db, u"INSERT INTO channels (id, name, owner_id, created_at) VALUES (?, ?, ?, ?)"_s,
               {channel.id, name, ownerId, nowIso()});
        runSql(m_db, u"INSERT INTO members (channel_id, user_id, role) VALUES (?, ?, 'owner')"_s,
               {channel.id, ownerId});
    });
    return channel;
}

std::optional<ChannelSummary> ChannelStore::channel(const QString &channelId) const
{
    return firstRow(
        runSql(m_db, u"SELECT id, name, owner_id FROM channels WHERE id = ?"_s, {channelId}),
        summaryFrom);
}

void ChannelStore::deleteChannel(const QString &channelId)
{
    // Rooms, messages, read marks, members and invites go with it (ON DELETE CASCADE).
    runSql(m_db, u"DELETE FROM channels WHERE id = ?"_s, {channelId});
}

// An empty result means that the user is not a member.
std::optional<QString> ChannelStore::roleOf(const QString &channelId, const QString &userId) const
{
    return firstRow(runSql(m_db, u"SELECT role FROM members WHERE channel_id = ? AND user_id = ?"_s,
                           {channelId, userId}),
                    firstText);
}

QList<Member> ChannelStore::members(const QString &channelId) const
{
    QSqlQuery query = runSql(m_db,
                             u"SELECT u.id, u.username, m.role FROM members m"
                             " JOIN users u ON u.id = m.user_id WHERE m.channel_id = ?"
                             " ORDER BY m.seq"_s,
                             {channelId});
    return allRows(std::move(query), memberFrom);
}

std::optional<Member> ChannelStore::member(const QString &channelId, const QString &userId) const
{
    QSqlQuery query = runSql(m_db,
                             u"SELECT u.id, u.username, m.role FROM members m"
                             " JOIN users u ON u.id = m.user_id"
                             " WHERE m.channel_id = ? AND m.user_id = ?"_s,
                             {channelId, userId});
    return firstRow(std::move(query), memberFrom);
}

QStringList ChannelStore::memberIds(const QString &channelId) const
{
    return firstColumn(runSql(
        m_db, u"SELECT user_id FROM members WHERE channel_id = ? ORDER BY seq"_s, {channelId}));
}

void ChannelStore::setRole(const QString &channelId, const QString &userId, const QString &role)
{
    // Changes only the member row; owner_id in channels stays as it is. A pair that does not exist
    // updates nothing.
    runSql(m_db, u"UPDATE members SET role = ? WHERE channel_id = ? AND user_id = ?"_s,
           {role, channelId, userId});
}

bool ChannelStore::addMember(const QString &channelId, const QString &userId)
{
    // For someone already in the community the insert is skipped: the existing role stays, no row
    // is affected and the result is false. An owner who joins again is thus not turned into a
    // member.
    QSqlQuery query =
        runSql(m_db,
               u"INSERT INTO members (channel_id, user_id, role) VALUES (?, ?, 'member')"
               " ON CONFLICT DO NOTHING"_s,
               {channelId, userId});
    return query.numRowsAffected() > 0;
}

void ChannelStore::removeMember(const QString &channelId, const QString &userId)
{
    // Clears the user's read marks in this community's rooms and leaves those elsewhere alone.
    // Someone who joins again starts without marks, so all that others wrote there counts as
    // unread.
    runSql(m_db,
           u"DELETE FROM room_reads WHERE user_id = ?"
           " AND room_id IN (SELECT id FROM rooms WHERE channel_id = ?)"_s,
           {userId, channelId});
    runSql(m_db, u"DELETE FROM members WHERE channel_id = ? AND user_id = ?"_s,
           {channelId, userId});
}

QStringList ChannelStore::coMemberIds(const QString &userId) const
{
    // DISTINCT lists a person once however many communities are shared. The user's own id is in
    // the result too, since the join also matches his own rows; a user in no community gets an
    // empty list.
    return firstColumn(runSql(m_db,
                              u"SELECT DISTINCT other.user_id FROM members mine"
                              " JOIN members other ON other.channel_id = mine.channel_id"
                              " WHERE mine.user_id = ?"_s,
                              {userId}));
}

bool ChannelStore::shareChannel(const QString &userA, const QString &userB) const
{
    // Only the existence of a row matters, so the search stops at the first shared community.
    QSqlQuery query =
        runSql(m_db,
               u"SELECT 1 FROM members a JOIN members b ON b.channel_id = a.channel_id"
               " WHERE a.user_id = ? AND b.user_id = ? LIMIT 1"_s,
               {userA, userB});
    return query.next();
}

// Gives the rooms in creation order with the unread count for userId, who is bound twice: once to
// leave out his own messages, once to find his mark. For example, with the mark at 10 and messages
// 9 and 12 by others and 11 by the user, only 12 counts and the result is 1.
QList<Room> ChannelStore::rooms(const QString &channelId, const QString &userId) const
{
    // Other people's messages after the user's read mark (none read when there is no mark).
    QSqlQuery query =
        runSql(m_db,
               u"SELECT r.id, r.name, r.kind,"
               " (SELECT COUNT(*) FROM messages m WHERE m.room_id = r.id AND m.author_id <> ?"
               "  AND m.seq > COALESCE((SELECT last_seq FROM room_reads rr"
               "   WHERE rr.room_id = r.id AND rr.user_id = ?), 0))"
               " FROM rooms r WHERE r.channel_id = ? ORDER BY r.seq"_s,
               {userId, userId, channelId});
    return allRows(std::move(query), [](const QSqlQuery &row) {
        return Room{textAt(row, 0), textAt(row, 1), textAt(row, 2), row.value(3).toInt()};
    });
}

QList<RoomRef> ChannelStore::roomRefs(const QString &channelId) const
{
    QSqlQuery query = runSql(
        m_db, u"SELECT id, channel_id, name, kind FROM rooms WHERE channel_id = ? ORDER BY seq"_s,
        {channelId});
    return allRows(std::move(query), roomRefFrom);
}

Room ChannelStore::createRoom(const QString &channelId, const QString &name, const QString &kind)
{
    // A new room holds no messages, so its unread count is 0 for everybody and the same struct can
    // go to all members.
    const Room room{newIdentifier(), name, kind, 0};
    runSql(m_db, u"INSERT INTO rooms (id, channel_id, name, kind) VALUES (?, ?, ?, ?)"_s,
           {room.id, channelId, name, kind});
    return room;
}

std::optional<RoomRef> ChannelStore::room(const QString &roomId) const
{
    return firstRow(
        runSql(m_db, u"SELECT id, channel_id, name, kind FROM rooms WHERE id = ?"_s, {roomId}),
        roomRefFrom);
}

void ChannelStore::deleteRoom(const QString &roomId)
{
    runSql(m_db, u"DELETE FROM rooms WHERE id = ?"_s, {roomId});
}

// Draws codes until one can be inserted. The number is computed inside the INSERT: a community's
// first invite gets 0 + 1 = 1, and one whose highest number is 4 gets 5. That is why channelId is
// bound twice.
QString ChannelStore::createInvite(const QString &channelId, const QString &createdBy)
{
    // 32^8 codes: a collision is rare, but an existing code must never be handed out twice.
    for (;;) {
        const QString code = newInviteCode();
        // Numbered within the community: codes made in one millisecond still have an order.
        QSqlQuery query = runSql(m_db,
                                 u"INSERT INTO invites (code, channel_id, created_by, created_at,"
                                 " number_in_channel) VALUES (?, ?, ?, ?,"
                                 " (SELECT COALESCE(MAX(number_in_channel), 0) + 1 FROM invites"
                                 "  WHERE channel_id = ?)) ON CONFLICT DO NOTHING"_s,
                                 {code, channelId, createdBy, nowIso(), channelId});
        // No affected row means that the insert met a conflict and was skipped, so the loop tries
        // another code.
        if (query.numRowsAffected() > 0)
            return code;
    }
}

std::optional<QString> ChannelStore::newestInvite(const QString &channelId) const
{
    // Numbers rise with each invite, so the highest belongs to the latest one.
    return firstRow(runSql(m_db,
                           u"SELECT code FROM invites WHERE channel_id = ?"
                           " ORDER BY number_in_channel DESC LIMIT 1"_s,
                           {channelId}),
                    firstText);
}

std::optional<QString> ChannelStore::channelForInvite(const QString &code) const
{
    // The code is looked up as given; turning it into upper case is left to the caller, as
    // joinInvite does.
    return firstRow(runSql(m_db, u"SELECT channel_id FROM invites WHERE code = ?"_s, {code}),
                    firstText);
}

} // namespace zarimok::server
