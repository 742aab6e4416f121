/*
 * Answers a view's role queries from the stored room rows and from two callbacks, asked with the
 * room's id on each read, so their answers are not cached here.
 */
#include "RoomListModel.h"

#include "VoiceRosterModel.h"

namespace zarimok {

RoomListModel::RoomListModel(RosterLookup roster, QObject *parent)
    : RecordListModel(parent)
    , m_roster(std::move(roster))
{
}

QVariant RoomListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Room &room = at(index.row());
    switch (role) {
    case RoomIdRole:
        return room.id;
    case NameRole:
        return room.name;
    case KindRole:
        return room.kind;
    case UnreadCountRole:
        return room.unreadCount;
    case RosterRole:
        // The upcast to QObject *, the type QML takes objects as, needs the full VoiceRosterModel
        // class.
        return QVariant::fromValue(static_cast<QObject *>(m_roster(room.id)));
    case MentionedRole:
        // Unset gives false; calling an empty std::function would throw.
        return m_mentioned && m_mentioned(room.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> RoomListModel::roleNames() const
{
    return roles();
}

QHash<int, QByteArray> RoomListModel::roles()
{
    return {{RoomIdRole, "roomId"},           {NameRole, "name"},     {KindRole, "kind"},
            {UnreadCountRole, "unreadCount"}, {RosterRole, "roster"}, {MentionedRole, "mentioned"}};
}

} // namespace zarimok
