#pragma once

#include "Records.h"

#include <QSqlDatabase>
#include <optional>

namespace zarimok::server {

// Direct conversations: one per pair of users (or one user with himself), and their messages.
class DmStore
{
public:
    explicit DmStore(QSqlDatabase db)
        : m_db(std::move(db))
    {
    }

    struct Participants
    {
        QString id;
        QString userA;
        QString userB;

        bool includes(const QString &userId) const { return userA == userId || userB == userId; }
    };

    // The pair's conversation, created on first use; seen from `self`.
    DmConversation open(const User &self, const User &peer);
    // The user's conversations, the one with the latest message first; those without any
    // message follow in the order they were opened.
    QList<DmConversation> conversationsOf(const QString &userId) const;
    // Everything written to the conversation so far counts as read by `userId`.
    void markRead(const QString &conversationId, const QString &userId);
    std::optional<Participants> participants(const QString &conversationId) const;

    QList<Message> latest(const QString &conversationId, int limit) const;
    // Up to `limit` messages strictly older than `beforeId`, oldest first; no value when
    // `beforeId` is not a message of this conversation.
    std::optional<QList<Message>> before(const QString &conversationId, const QString &beforeId,
                                         int limit) const;
    Message add(const QString &conversationId, const User &author, const QString &content);

private:
    std::optional<DmConversation> conversationOf(const QString &userId,
                                                 const QString &conversationId) const;

    QSqlDatabase m_db;
};

} // namespace zarimok::server
