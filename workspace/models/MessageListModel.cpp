#include "MessageListModel.h"

namespace zarimok {

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Message &message = at(index.row());
    switch (role) {
    case MessageIdRole:
        return message.id;
    case ChannelIdRole:
        return message.channelId;
    case AuthorIdRole:
        return message.authorId;
    case AuthorUsernameRole:
        return message.authorUsername;
    case ContentRole:
        return message.content;
    case CreatedAtRole:
        return message.createdAt;
    case AfterUnreadLineRole: {
        const qsizetype firstUnread = m_firstUnreadId.isEmpty() ? -1 : indexOf(m_firstUnreadId);
        return firstUnread >= 0 && index.row() >= firstUnread;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"},
            {ChannelIdRole, "channelId"},
            {AuthorIdRole, "authorId"},
            {AuthorUsernameRole, "authorUsername"},
            {ContentRole, "content"},
            {CreatedAtRole, "createdAt"},
            {AfterUnreadLineRole, "afterUnreadLine"}};
}

void MessageListModel::setFirstUnreadId(const QString &messageId)
{
    if (messageId == m_firstUnreadId)
        return;
    m_firstUnreadId = messageId;
    refreshAllRows();
}

} // namespace zarimok
