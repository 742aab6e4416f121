#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace zarimok {

// One chat message, in a room or in a direct conversation.
struct Message
{
    QString id;
    // The room and the author: needed for room messages, empty when a direct message has none.
    QString channelId;
    QString authorId;
    QString authorUsername;
    // Verbatim, line breaks included.
    QString content;
    // ISO 8601 text as sent; the view decides whether it parses.
    QString createdAt;
    // When the author last edited it, ISO 8601 text as sent; empty when never edited.
    QString editedAt;

    // A room message: `channelId` and `authorId` are needed.
    static std::optional<Message> fromJson(const QJsonValue &value, QString *error = nullptr);
    // A direct message: `channelId` and `authorId` are read when usable and never fail it.
    static std::optional<Message> fromDmJson(const QJsonValue &value, QString *error = nullptr);
    // Empty `channelId`, `authorId` and `editedAt` are left out.
    QJsonObject toJson() const;
    friend bool operator==(const Message &, const Message &) = default;
};

// A direct conversation between the signed-in user and one other user.
struct DmConversation
{
    QString id;
    QString peerId;
    QString peerUsername;
    // The peer's messages after the user's read mark.
    int unreadCount = 0;
    // When the latest message was written (ISO 8601 text); empty while there is none.
    QString lastMessageAt;

    static std::optional<DmConversation> fromJson(const QJsonValue &value,
                                                  QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const DmConversation &, const DmConversation &) = default;
};

} // namespace zarimok
