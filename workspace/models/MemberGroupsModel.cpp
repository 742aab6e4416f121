/*
 * Shows online members above offline ones in a single list and adds a role telling the two apart.
 * Both setters go through relist(), which removes and re-adds the sources to keep that order.
 */
#include "MemberGroupsModel.h"

namespace zarimok {

void MemberGroupsModel::setOnline(QAbstractItemModel *model)
{
    if (model == m_online)
        return;
    m_online = model;
    relist();
}

void MemberGroupsModel::setOffline(QAbstractItemModel *model)
{
    if (model == m_offline)
        return;
    m_offline = model;
    relist();
}

void MemberGroupsModel::relist()
{
    for (QAbstractItemModel *listed : sourceModels())
        removeSourceModel(listed);
    if (m_online)
        addSourceModel(m_online);
    // A model given for both groups is listed once, and its rows count as online.
    if (m_offline && m_offline != m_online)
        addSourceModel(m_offline);
    Q_EMIT groupsChanged();
}

QVariant MemberGroupsModel::data(const QModelIndex &index, int role) const
{
    if (role != OnlineRole)
        return QConcatenateTablesProxyModel::data(index, role);
    // The index must be valid before mapToSource() is asked for its model.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return mapToSource(index).model() == m_online;
}

QHash<int, QByteArray> MemberGroupsModel::roleNames() const
{
    QHash<int, QByteArray> roles = MemberListModel::roles();
    roles.insert(OnlineRole, "online");
    return roles;
}

} // namespace zarimok
