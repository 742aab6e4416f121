#pragma once

#include "Records.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace zarimok::server {

// Who is in which voice room right now: at most one room per user, kept in memory only.
class VoiceRoster
{
public:
    struct Entry
    {
        VoiceState state;    // state.channelId is the voice room
        QString communityId; // the room's community, whose members hear about changes
    };

    std::optional<Entry> entryOf(const QString &userId) const;
    void set(const Entry &entry);
    std::optional<Entry> remove(const QString &userId);

    // Every entry in one of `communityIds`, in a stable order.
    QList<VoiceState> statesIn(const QStringList &communityIds) const;
    QStringList usersInRoom(const QString &roomId) const;
    QList<Entry> entriesInRooms(const QStringList &roomIds) const;

private:
    QHash<QString, Entry> m_byUser;
};

} // namespace zarimok::server
