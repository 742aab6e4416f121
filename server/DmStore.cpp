#include "DmStore.h"

#include "Identifiers.h"
#include "MessagePages.h"
#include "MessageStore.h"
#include "Sql.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

DmConversation DmStore::open(const User &self, const User &peer)
{
    const QString userA = std::min(self.id, peer.id);
    const QString userB = std::max(self.id, peer.id);
    const QString id = inTransaction(m_db, [&] {
        runSql(m_db,
               u"INSERT INTO dm_conversations (id, user_a, user_b) VALUES (?, ?, ?)"
               " ON CONFLICT DO NOTHING"_s,
               {newIdentifier(), userA, userB});
        QSqlQuery query =
            runSql(m_db, u"SELECT id FROM dm_conversations WHERE user_a = ? AND user_b = ?"_s,
                   {userA, userB});
        if (!query.next())
            throw StoreError("conversation vanished");
        return query.value(0).toString();
    });
    const std::optional<DmConversation> seen = conversationOf(self.id, id);
    if (!seen)
        throw StoreError("conversation vanished");
    return *seen;
}

namespace {

// A conversation seen by one user: the peer, the peer's messages after the user's read mark,
// the latest message's time and, to sort by, the latest message's place in the global order
// (0 while there is none). Bound values: the user's id five times.
const QString seenConversations =
    u"SELECT d.id AS conversation_id, u.id AS peer_id, u.username AS peer_username,"
    " (SELECT COUNT(*) FROM dm_messages m WHERE m.conversation_id = d.id AND m.author_id <> ?"
    "  AND m.seq > COALESCE((SELECT r.last_seq FROM dm_reads r"
    "   WHERE r.conversation_id = d.id AND r.user_id = ?), 0)) AS unread,"
    " (SELECT MAX(m.created_at) FROM dm_messages m WHERE m.conversation_id = d.id)"
    "  AS last_message_at,"
    " COALESCE((SELECT MAX(m.seq) FROM dm_messages m WHERE m.conversation_id = d.id), 0)"
    "  AS activity, d.seq AS opened"
    " FROM dm_conversations d"
    " JOIN users u ON u.id = CASE WHEN d.user_a = ? THEN d.user_b ELSE d.user_a END"
    " WHERE (d.user_a = ? OR d.user_b = ?)"_s;

DmConversation seenFrom(const QSqlQuery &row)
{
    return DmConversation{textAt(row, 0), textAt(row, 1), textAt(row, 2), row.value(3).toInt(),
                          row.value(4).isNull() ? QString() : textAt(row, 4)};
}

} // namespace

std::optional<DmConversation> DmStore::conversationOf(const QString &userId,
                                                      const QString &conversationId) const
{
    return firstRow(runSql(m_db, seenConversations + u" AND d.id = ?"_s,
                           {userId, userId, userId, userId, userId, conversationId}),
                    seenFrom);
}

QList<DmConversation> DmStore::conversationsOf(const QString &userId) const
{
    // Message sequence numbers grow across all conversations, so the latest one orders them.
    QSqlQuery query = runSql(m_db,
                             u"SELECT * FROM ("_s + seenConversations +
                                 u") seen ORDER BY seen.activity DESC,"
                                 " CASE WHEN seen.activity = 0 THEN seen.opened ELSE 0 END"_s,
                             {userId, userId, userId, userId, userId});
    return allRows(std::move(query), seenFrom);
}

void DmStore::markRead(const QString &conversationId, const QString &userId)
{
    runSql(m_db,
           u"INSERT INTO dm_reads (conversation_id, user_id, last_seq)"
           " VALUES (?, ?, (SELECT COALESCE(MAX(seq), 0) FROM dm_messages"
           " WHERE conversation_id = ?))"
           " ON CONFLICT (conversation_id, user_id) DO UPDATE SET last_seq = excluded.last_seq"_s,
           {conversationId, userId, conversationId});
}

std::optional<DmStore::Participants> DmStore::participants(const QString &conversationId) const
{
    QSqlQuery query = runSql(
        m_db, u"SELECT id, user_a, user_b FROM dm_conversations WHERE id = ?"_s, {conversationId});
    return firstRow(std::move(query), [](const QSqlQuery &row) {
        return Participants{textAt(row, 0), textAt(row, 1), textAt(row, 2)};
    });
}

QList<Message> DmStore::latest(const QString &conversationId, int limit) const
{
    // A direct message belongs to no room.
    return messagesOldestFirst(
        runSql(m_db,
               u"SELECT m.id, NULL, m.author_id, u.username, m.content, m.created_at,"
               " m.edited_at FROM dm_messages m JOIN users u ON u.id = m.author_id"
               " WHERE m.conversation_id = ? ORDER BY m.seq DESC LIMIT ?"_s,
               {conversationId, limit}));
}

std::optional<QList<Message>> DmStore::before(const QString &conversationId,
                                              const QString &beforeId, int limit) const
{
    return messagesBefore(m_db, conversationTimeline(), conversationId, beforeId, limit);
}

Message DmStore::add(const QString &conversationId, const User &author, const QString &content)
{
    // The identifier and the time are made once here and used for both the row and the returned
    // message, so no read back is needed.
    const Message message{newIdentifier(), {}, author.id, author.username, content, nowIso()};
    runSql(m_db,
           u"INSERT INTO dm_messages (id, conversation_id, author_id, content, created_at)"
           " VALUES (?, ?, ?, ?, ?)"_s,
           {message.id, conversationId, author.id, content, message.createdAt});
    return message;
}

} // namespace zarimok::server
