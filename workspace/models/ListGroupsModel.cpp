/*
 * Joins two source models into one list and answers one extra role itself, which tells whether a
 * row comes from the first model. Either setter leads to relist(), which rebuilds the order of the
 * sources. The two subclasses supply the roles and the name of the extra one.
 */
#include "ListGroupsModel.h"

#include <algorithm>

namespace zarimok {

ListGroupsModel::ListGroupsModel(QHash<int, QByteArray> roles, const QByteArray &firstGroupRole,
                                 QObject *parent)
    : QConcatenateTablesProxyModel(parent)
    , m_roles(std::move(roles))
{
    const QList<int> numbers = m_roles.keys();
    // One past the highest role given, so it can't collide: member roles end at InVoiceRole, which
    // makes this OnlineRole.
    m_firstGroupRole = numbers.isEmpty() ? Qt::UserRole + 1
                                         : *std::max_element(numbers.cbegin(), numbers.cend()) + 1;
    m_roles.insert(m_firstGroupRole, firstGroupRole);
}

void ListGroupsModel::setFirst(QAbstractItemModel *model)
{
    if (model == m_first)
        return;
    m_first = model;
    relist();
}

void ListGroupsModel::setSecond(QAbstractItemModel *model)
{
    if (model == m_second)
        return;
    m_second = model;
    relist();
}

void ListGroupsModel::relist()
{
    // Sources can only be added at the end, so all are removed first; otherwise a first group set
    // late would stand below the second.
    for (QAbstractItemModel *listed : sourceModels())
        removeSourceModel(listed);
    if (m_first)
        addSourceModel(m_first);
    if (m_second && m_second != m_first)
        addSourceModel(m_second);
    Q_EMIT groupsChanged();
}

QVariant ListGroupsModel::data(const QModelIndex &index, int role) const
{
    if (role != m_firstGroupRole)
        return QConcatenateTablesProxyModel::data(index, role);
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return mapToSource(index).model() == m_first;
}

MemberGroupsModel::MemberGroupsModel(QObject *parent)
    : ListGroupsModel(MemberListModel::roles(), "online", parent)
{
    // The constant and the computed number must agree; a role added after InVoiceRole would part
    // them.
    Q_ASSERT(firstGroupRole() == OnlineRole);
}

RoomGroupsModel::RoomGroupsModel(QObject *parent)
    : ListGroupsModel(RoomListModel::roles(), "textRoom", parent)
{
    Q_ASSERT(firstGroupRole() == TextRoomRole);
}

} // namespace zarimok
