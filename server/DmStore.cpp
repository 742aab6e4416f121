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
               u"INSERT OR IGNORE INTO dm_conversations (id, user_a, user_b) VALUES (?, ?, ?)"_s,
               {newIdentifier(), userA, userB});
        QSqlQuery query =
            runSql(m_db, u"SELECT id FROM dm_conversations WHERE user_a = ? AND user_b = ?"_s,
                   {userA, userB});
        if (!query.next())
            throw StoreError("conversation vanished");
        return query.value(0).toString();
    });
    return {id, peer.id, peer.username};
}

QList<DmConversation> DmStore::conversationsOf(const QString &userId) const
{
    QSqlQuery query = runSql(m_db,
                             u"SELECT d.id, u.id, u.username FROM dm_conversations d"
                             " JOIN users u ON u.id = CASE WHEN d.user_a = ? THEN d.user_b"
                             " ELSE d.user_a END"
                             " WHERE d.user_a = ? OR d.user_b = ? ORDER BY d.seq"_s,
                             {userId, userId, userId});
    return allRows(std::move(query), [](const QSqlQuery &row) {
        return DmConversation{textAt(row, 0), textAt(row, 1), textAt(row, 2)};
    });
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
               u"SELECT m.id, NULL, m.author_id, u.username, m.content, m.created_at"
               " FROM dm_messages m JOIN users u ON u.id = m.author_id"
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
    const Message message{newIdentifier(), {}, author.id, author.username, content, nowIso()};
    runSql(m_db,
           u"INSERT INTO dm_messages (id, conversation_id, author_id, content, created_at)"
           " VALUES (?, ?, ?, ?, ?)"_s,
           {message.id, conversationId, author.id, content, message.createdAt});
    return message;
}

} // namespace zarimok::server
