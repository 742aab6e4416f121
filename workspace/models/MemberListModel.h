#pragma once

#include "RecordListModel.h"
#include "Records.h"

namespace zarimok {

// One member as a member list shows it: the record and whether the gateway lists the member in
// any voice room.
struct MemberRow
{
    Member member;
    bool inVoice = false;

    friend bool operator==(const MemberRow &, const MemberRow &) = default;
};

// The online or the offline members of the selected community, in the service's order.
class MemberListModel : public RecordListModel<MemberRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the WorkspaceController")

public:
    enum Role {
        UserIdRole = Qt::UserRole + 1, // "userId"
        UsernameRole,                  // "username"
        MemberRoleRole,                // "memberRole": "owner", "admin" or "member"
        InVoiceRole,                   // "inVoice": listed in some voice room's roster
    };
    Q_ENUM(Role)

    using RecordListModel::RecordListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    static QHash<int, QByteArray> roles();

protected:
    QString key(const MemberRow &row) const override { return row.member.id; }
};

} // namespace zarimok
