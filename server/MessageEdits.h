#pragma once

#include "Records.h"

#include <QSqlDatabase>
#include <optional>

namespace zarimok::server {

// A stored message found by its id, in a room or in a direct conversation (ids are unique
// across both).
struct StoredMessage
{
    Message message;
    // The conversation of a direct message; empty for a room message, whose room is
    // `message.channelId`.
    QString conversationId;

    bool isDirect() const { return !conversationId.isEmpty(); }
};

// Changes to messages after they were posted: new content and removal.
class MessageEdits
{
public:
    explicit MessageEdits(QSqlDatabase db)
        : m_db(std::move(db))
    {
    }

    std::optional<StoredMessage> find(const QString &messageId) const;
    // Stores the new content with the time of the edit; the message as it now is.
    Message edit(const StoredMessage &stored, const QString &content);
    void remove(const StoredMessage &stored);

private:
    QSqlDatabase m_db;
};

} // namespace zarimok::server
