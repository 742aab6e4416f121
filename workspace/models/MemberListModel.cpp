/*
 * Maps each member row's fields to the roles that QML reads by name.
 */
#include "MemberListModel.h"

namespace zarimok {

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // The reference relies on the index check above, since at() needs a row within the list.
    const MemberRow &row = at(index.row());
    switch (role) {
    case UserIdRole:
        return row.member.id;
    case UsernameRole:
        return row.member.username;
    case MemberRoleRole:
        return row.member.role;
    case InVoiceRole:
        return row.inVoice;
    default:
        return {};
    }
}

QHash<int, QByteArray> MemberListModel::roleNames() const
{
    return roles();
}

// Static, so that the grouping models can read the roles without a list at hand.
QHash<int, QByteArray> MemberListModel::roles()
{
    return {{UserIdRole, "userId"},
            {UsernameRole, "username"},
            {MemberRoleRole, "memberRole"},
            {InVoiceRole, "inVoice"}};
}

} // namespace zarimok
