#pragma once

#include "Records.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <optional>

namespace zarimok::server {

// Room messages and each user's read mark per room.
class MessageStore
{
public:
    explicit MessageStore(QSqlDatabase db)
        : m_db(std::move(db))
    {
    }

    // The room's newest `limit` messages, oldest first.
    QList<Message> latest(const QString &roomId, int limit) const;
    // Up to `limit` messages strictly older than `beforeId`, oldest first; no value when
    // `beforeId` is not a message of this room.
    std::optional<QList<Message>> before(const QString &roomId, const QString &beforeId,
                                         int limit) const;
    Message add(const QString &roomId, const User &author, const QString &content);
    // Moves the user's mark to the room's newest message.
    void markRead(const QString &roomId, const QString &userId);

private:
    QSqlDatabase m_db;
};

// Messages of a room or a conversation, from a statement that selects id, room id (NULL for a
// direct message), author id, author name, content and time (and optionally the edit time),
// newest first.
QList<Message> messagesOldestFirst(QSqlQuery newestFirst);

} // namespace zarimok::server
