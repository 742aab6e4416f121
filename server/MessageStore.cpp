/*
 * Keeps room messages and read marks in the database. Listings select the newest rows first, so
 * that LIMIT cuts off the old end, and messagesOldestFirst then reverses them for the reader. The
 * seq column gives the order, for paging as well as for read marks.
 */
#include "MessageStore.h"

#include "Identifiers.h"
#include "MessagePages.h"
#include "Sql.h"

#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

QList<Message> messagesOldestFirst(QSqlQuery newestFirst)
{
    return oldestFirst(allRows(std::move(newestFirst), [](const QSqlQuery &row) {
        Message message{textAt(row, 0), textAt(row, 1), textAt(row, 2),
                        textAt(row, 3), textAt(row, 4), textAt(row, 5)};
        // The edit time, from statements that select it.
        if (row.record().count() > 6)
            message.editedAt = textAt(row, 6);
        return message;
    }));
}

QList<Message> MessageStore::latest(const QString &roomId, int limit) const
{
    return messagesOldestFirst(
        runSql(m_db,
               u"SELECT m.id, m.room_id, m.author_id, u.username, m.content, m.created_at,"
               " m.edited_at FROM messages m JOIN users u ON u.id = m.author_id"
               " WHERE m.room_id = ? ORDER BY m.seq DESC LIMIT ?"_s,
               {roomId, limit}));
}

std::optional<QList<Message>> MessageStore::before(const QString &roomId, const QString &beforeId,
                                                   int limit) const
{
    return messagesBefore(m_db, roomTimeline(), roomId, beforeId, limit);
}

Message MessageStore::add(const QString &roomId, const User &author, const QString &content)
{
    // The record is built before the insert, so the caller gets the same id and time that are
    // stored, without reading the row back. The insert names no seq; the database supplies it.
    const Message message{newIdentifier(), roomId, author.id, author.username, content, nowIso()};
    runSql(m_db,
           u"INSERT INTO messages (id, room_id, author_id, content, created_at)"
           " VALUES (?, ?, ?, ?, ?)"_s,
           {message.id, roomId, author.id, content, message.createdAt});
    return message;
}

void MessageStore::markRead(const QString &roomId, const QString &userId)
{
    // MAX over a room without messages is NULL, which COALESCE turns into a mark of 0. A repeated
    // call hits the conflict clause and overwrites the user's mark for that room, so there is one
    // row per pair.
    runSql(m_db,
           u"INSERT INTO room_reads (room_id, user_id, last_seq)"
           " VALUES (?, ?, (SELECT COALESCE(MAX(seq), 0) FROM messages WHERE room_id = ?))"
           " ON CONFLICT (room_id, user_id) DO UPDATE SET last_seq = excluded.last_seq"_s,
           {roomId, userId, roomId});
}

} // namespace zarimok::server
