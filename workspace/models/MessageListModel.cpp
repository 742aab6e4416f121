/*
 * Serves message fields to the views and works out two roles at each read: whether the message
 * mentions the user, and whether the unread line stands above it. Neither is stored in the rows,
 * so a change of the unread id has to be announced here by hand.
 */
#include "MessageListModel.h"

#include "MentionText.h"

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
    case EditedAtRole:
        return message.editedAt;
    case MentionsMeRole:
        // The user's own messages never count, whatever the case of the name. With no name set,
        // mentionsUser() returns false.
        return message.authorUsername.compare(m_mentionName, Qt::CaseInsensitive) != 0 &&
               mentionsUser(message.content, m_mentionName);
    case StartsUnreadRole:
        return !m_firstUnreadId.isEmpty() && message.id == m_firstUnreadId;
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"},      {ChannelIdRole, "channelId"},
            {AuthorIdRole, "authorId"},        {AuthorUsernameRole, "authorUsername"},
            {ContentRole, "content"},          {CreatedAtRole, "createdAt"},
            {EditedAtRole, "editedAt"},        {MentionsMeRole, "mentionsMe"},
            {StartsUnreadRole, "startsUnread"}};
}

void MessageListModel::setFirstUnreadId(const QString &messageId)
{
    if (messageId == m_firstUnreadId)
        return;
    // The new id is in place before any signal, so views that read again at once get the new
    // answer.
    const QString previous = std::exchange(m_firstUnreadId, messageId);
    // Both the row that loses the line and the one that gains it are announced. An id that is
    // empty or not listed gives -1 and is skipped; its row shows the line once it arrives.
    for (const QString &changed : {previous, messageId}) {
        if (const qsizetype row = changed.isEmpty() ? -1 : indexOf(changed); row >= 0)
            Q_EMIT dataChanged(index(int(row)), index(int(row)), {StartsUnreadRole});
    }
}

} // namespace zarimok
