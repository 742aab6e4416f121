#pragma once

#include "RecordListModel.h"
#include "Records.h"

namespace zarimok {

// Who is in one voice room, as the gateway reports it, in the order they joined.
class VoiceRosterModel : public RecordListModel<VoiceState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the WorkspaceController")

public:
    enum Role {
        UserIdRole = Qt::UserRole + 1, // "userId": also the participant identity
        UsernameRole,                  // "username"
        MicOnRole,                     // "micOn"
        DeafenedRole,                  // "deafened"
    };
    Q_ENUM(Role)

    using RecordListModel::RecordListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString key(const VoiceState &row) const override { return row.userId; }
};

} // namespace zarimok
