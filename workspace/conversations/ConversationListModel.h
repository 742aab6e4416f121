#pragma once

#include "RecordListModel.h"
#include "Records.h"

namespace zarimok {

// The signed-in user's direct conversations, the one with the latest message first, as the
// "Direkt Mesajlar" list shows them.
class ConversationListModel : public RecordListModel<DmConversation>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the workspace's conversations")

public:
    enum Role {
        ConversationIdRole = Qt::UserRole + 1, // "conversationId"
        PeerIdRole,                            // "peerId"
        PeerNameRole,                          // "peerName": "Sen" for the one with oneself
        UnreadCountRole,                       // "unreadCount"
        LastMessageTimeRole,                   // "lastMessageTime": formatted, empty when none
        AccessibleNameRole, // "accessibleName": "<name>, <n> okunmamış mesaj" while unread
    };
    Q_ENUM(Role)

    // `userId` is the signed-in user's, to tell the conversation with oneself.
    explicit ConversationListModel(QString userId, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Unread messages over all conversations, and the conversations that hold any.
    int totalUnread() const;
    int unreadConversations() const;

protected:
    QString key(const DmConversation &row) const override { return row.id; }

private:
    const QString m_userId;
};

} // namespace zarimok
