/*
 * Keeps the voice roster in the table voice_states and answers each question by querying it, with
 * no copy held in memory. The reads share the SELECT in entriesWhere() and differ in their
 * condition. Writes are keyed by user_id, so entering another room replaces the user's former row.
 */
#include "VoiceRoster.h"

#include "Sql.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// Reads by position, in the column order of the SELECT in entriesWhere(). Reordering one without
// the other would swap fields unnoticed, since most are plain text.
VoiceRoster::Entry entryFrom(const QSqlQuery &row)
{
    // 0/1 integers: the one boolean spelling both engines store alike.
    VoiceState state{textAt(row, 0), textAt(row, 1), textAt(row, 2), row.value(3).toInt() != 0,
                     row.value(4).toInt() != 0};
    return {std::move(state), textAt(row, 5), textAt(row, 6)};
}

} // namespace

QList<VoiceRoster::Entry> VoiceRoster::entriesWhere(const QString &condition,
                                                    const QVariantList &values) const
{
    // `condition` becomes part of the SQL text, so it must be a fixed string with placeholders;
    // ids belong in `values`.
    return allRows(runSql(m_db,
                          u"SELECT room_id, user_id, username, mic_on, deafened, community_id,"
                          " instance_id FROM voice_states WHERE "_s +
                              condition,
                          values),
                   entryFrom);
}

std::optional<VoiceRoster::Entry> VoiceRoster::entryOf(const QString &userId) const
{
    const QList<Entry> entries = entriesWhere(u"user_id = ?"_s, {userId});
    if (entries.isEmpty())
        return std::nullopt;
    return entries.constFirst();
}

void VoiceRoster::set(const Entry &entry)
{
    const VoiceState &state = entry.state;
    // The row is stamped with m_instanceId, and entry.instanceId is not used. The upsert relies on
    // user_id being unique in the table.
    runSql(m_db,
           u"INSERT INTO voice_states (user_id, instance_id, room_id, community_id, username,"
           " mic_on, deafened) VALUES (?, ?, ?, ?, ?, ?, ?)"
           " ON CONFLICT (user_id) DO UPDATE SET instance_id = excluded.instance_id,"
           " room_id = excluded.room_id, community_id = excluded.community_id,"
           " username = excluded.username, mic_on = excluded.mic_on,"
           " deafened = excluded.deafened"_s,
           {state.userId, m_instanceId, state.channelId, entry.communityId, state.username,
            int(state.micOn), int(state.deafened)});
}

std::optional<VoiceRoster::Entry> VoiceRoster::remove(const QString &userId)
{
    // Read before deleting, so the caller learns which room and community the user left. Without
    // an entry no DELETE runs and the result is empty.
    std::optional<Entry> entry = entryOf(userId);
    if (entry)
        runSql(m_db, u"DELETE FROM voice_states WHERE user_id = ?"_s, {userId});
    return entry;
}

QList<VoiceState> VoiceRoster::statesIn(const QStringList &communityIds) const
{
    QList<VoiceState> states;
    // One query per community; an id listed twice would contribute its entries twice.
    for (const QString &communityId : communityIds) {
        for (const Entry &entry : entriesWhere(u"community_id = ?"_s, {communityId}))
            states.append(entry.state);
    }
    // The SELECT has no ORDER BY, so the order is made here: by room, then username, with the user
    // id separating equal names.
    std::sort(states.begin(), states.end(), [](const VoiceState &a, const VoiceState &b) {
        return std::tie(a.channelId, a.username, a.userId) <
               std::tie(b.channelId, b.username, b.userId);
    });
    return states;
}

QStringList VoiceRoster::usersInRoom(const QString &roomId) const
{
    QStringList users;
    for (const Entry &entry : entriesWhere(u"room_id = ?"_s, {roomId}))
        users.append(entry.state.userId);
    return users;
}

QList<VoiceRoster::Entry> VoiceRoster::entriesInRooms(const QStringList &roomIds) const
{
    QList<Entry> entries;
    // Results follow the order of `roomIds`; within one room the order is whatever the database
    // gives.
    for (const QString &roomId : roomIds)
        entries += entriesWhere(u"room_id = ?"_s, {roomId});
    return entries;
}

QList<VoiceRoster::Entry> VoiceRoster::entriesOfInstance(const QString &instanceId) const
{
    return entriesWhere(u"instance_id = ?"_s, {instanceId});
}

void VoiceRoster::clear()
{
    // This removes the rows of all instances, so it must not run while another one shares the
    // database.
    runSql(m_db, u"DELETE FROM voice_states"_s);
}

} // namespace zarimok::server
