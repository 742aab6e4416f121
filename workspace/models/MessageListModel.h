#pragma once

#include "RecordListModel.h"
#include "Records.h"

namespace zarimok {

// The messages of one room or direct conversation, in the service's order with later arrivals
// at the end; one row per message id.
class MessageListModel : public RecordListModel<Message>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the WorkspaceController")

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1, // "messageId"
        ChannelIdRole,                    // "channelId": the room; empty for some direct messages
        AuthorIdRole,                     // "authorId"
        AuthorUsernameRole,               // "authorUsername"
        ContentRole,                      // "content": verbatim, line breaks included
        CreatedAtRole,                    // "createdAt": ISO 8601 text as the service sent it
        EditedAtRole,                     // "editedAt": as createdAt; empty when never edited
        MentionsMeRole, // "mentionsMe": someone else's message names the user as "@name"
        // "startsUnread": the first message that was unread when the timeline opened; the
        // unread line stands above it
        StartsUnreadRole,
    };
    Q_ENUM(Role)

    using RecordListModel::RecordListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The user's name, for `mentionsMe`; nobody is mentioned while unset.
    void setMentionName(const QString &username) { m_mentionName = username; }
    // The message above which the unread line stands; none when empty.
    void setFirstUnreadId(const QString &messageId);

protected:
    QString key(const Message &row) const override { return row.id; }

private:
    QString m_mentionName;
    QString m_firstUnreadId;
};

} // namespace zarimok
