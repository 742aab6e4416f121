#pragma once

#include "Records.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

namespace zarimok::server {

// Who is in which voice room right now, at most one room per user: rows of the database, so
// that every instance sharing it sees the whole service's rooms. Each row names the instance
// that holds the user's connection, whose end ends the entry.
class VoiceRoster
{
public:
    struct Entry
    {
        VoiceState state;    // state.channelId is the voice room
        QString communityId; // the room's community, whose members hear about changes
        QString instanceId;  // the instance that set it
    };

    VoiceRoster(QSqlDatabase db, QString instanceId)
        : m_db(std::move(db))
        , m_instanceId(std::move(instanceId))
    {
    }

    std::optional<Entry> entryOf(const QString &userId) const;
    // Sets the user's entry as held by this instance.
    void set(const Entry &entry);
    std::optional<Entry> remove(const QString &userId);

    // Every entry in one of `communityIds`, in a stable order.
    QList<VoiceState> statesIn(const QStringList &communityIds) const;
    QStringList usersInRoom(const QString &roomId) const;
    QList<Entry> entriesInRooms(const QStringList &roomIds) const;
    QList<Entry> entriesOfInstance(const QString &instanceId) const;
    // Forgets every entry: a lone instance starting after a crash.
    void clear();

private:
    QList<Entry> entriesWhere(const QString &condition, const QVariantList &values) const;

    QSqlDatabase m_db;
    QString m_instanceId;
};

} // namespace zarimok::server
