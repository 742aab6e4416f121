/*
 * Turns the stored conversation records into the roles a QML list reads, and adds up their unread
 * counts. The totals are computed from the rows at each call, so there is no cached sum to keep in
 * step.
 */
#include "ConversationListModel.h"

#include "DmPeerName.h"
#include "MessageTime.h"

#include <algorithm>

namespace zarimok {

ConversationListModel::ConversationListModel(QString userId, QObject *parent)
    : RecordListModel(parent)
    , m_userId(std::move(userId))
{
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid index before its row is used to reach a record.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const DmConversation &conversation = at(index.row());
    switch (role) {
    case ConversationIdRole:
        return conversation.id;
    case PeerIdRole:
        return conversation.peerId;
    case PeerNameRole:
        return dmPeerName(conversation, m_userId);
    case UnreadCountRole:
        return conversation.unreadCount;
    case LastMessageTimeRole:
        return formatMessageTime(conversation.lastMessageAt);
    case AccessibleNameRole: {
        const QString name = dmPeerName(conversation, m_userId);
        if (conversation.unreadCount <= 0)
            return name;
        // A count of 3 reads "Deniz, 3 okunmamış mesaj", while 0 leaves the name alone. The outer
        // QString makes the sum a real string even where + yields a QStringBuilder.
        return QString(name + u", " + QString::number(conversation.unreadCount) +
                       u" okunmamış mesaj");
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    // QML delegates bind to these names as text, so renaming one here breaks them without a
    // compile error.
    return {{ConversationIdRole, "conversationId"},
            {PeerIdRole, "peerId"},
            {PeerNameRole, "peerName"},
            {UnreadCountRole, "unreadCount"},
            {LastMessageTimeRole, "lastMessageTime"},
            {AccessibleNameRole, "accessibleName"}};
}

// Counts of 2, 0 and 5 give 7 here and 2 in unreadConversations.
int ConversationListModel::totalUnread() const
{
    int total = 0;
    for (const DmConversation &conversation : rows())
        total += conversation.unreadCount;
    return total;
}

int ConversationListModel::unreadConversations() const
{
    return int(std::count_if(rows().cbegin(), rows().cend(),
                             [](const DmConversation &c) { return c.unreadCount > 0; }));
}

} // namespace zarimok
