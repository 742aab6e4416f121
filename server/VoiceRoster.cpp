/*
 * Maps each user id to that user's one voice entry. set overwrites, so entering another room
 * replaces the former entry, and the community and room queries scan the whole map.
 */
#include "VoiceRoster.h"

#include <QSet>
#include <algorithm>

namespace zarimok::server {

std::optional<VoiceRoster::Entry> VoiceRoster::entryOf(const QString &userId) const
{
    const auto it = m_byUser.constFind(userId);
    if (it == m_byUser.cend())
        return std::nullopt;
    return *it;
}

void VoiceRoster::set(const Entry &entry)
{
    m_byUser.insert(entry.state.userId, entry);
}

std::optional<VoiceRoster::Entry> VoiceRoster::remove(const QString &userId)
{
    // Copied out before the removal, so the caller still learns which room and community the user
    // left; an unknown user gives no value.
    std::optional<Entry> entry = entryOf(userId);
    m_byUser.remove(userId);
    return entry;
}

QList<VoiceState> VoiceRoster::statesIn(const QStringList &communityIds) const
{
    const QSet<QString> wanted(communityIds.cbegin(), communityIds.cend());
    QList<VoiceState> states;
    for (const Entry &entry : m_byUser) {
        if (wanted.contains(entry.communityId))
            states.append(entry.state);
    }
    // Hash order is arbitrary. Sorting by room, then name, then id makes it repeatable, the id
    // deciding between equal names.
    std::sort(states.begin(), states.end(), [](const VoiceState &a, const VoiceState &b) {
        return std::tie(a.channelId, a.username, a.userId) <
               std::tie(b.channelId, b.username, b.userId);
    });
    return states;
}

// The result follows hash order, so callers cannot rely on its sequence.
QStringList VoiceRoster::usersInRoom(const QString &roomId) const
{
    QStringList users;
    for (const Entry &entry : m_byUser) {
        if (entry.state.channelId == roomId)
            users.append(entry.state.userId);
    }
    return users;
}

QList<VoiceRoster::Entry> VoiceRoster::entriesInRooms(const QStringList &roomIds) const
{
    const QSet<QString> wanted(roomIds.cbegin(), roomIds.cend());
    QList<Entry> entries;
    for (const Entry &entry : m_byUser) {
        if (wanted.contains(entry.state.channelId))
            entries.append(entry);
    }
    return entries;
}

} // namespace zarimok::server
