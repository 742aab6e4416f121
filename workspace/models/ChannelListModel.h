#pragma once

#include "RecordListModel.h"
#include "Records.h"

namespace zarimok {

// The user's communities as the rail shows them, in the service's order.
class ChannelListModel : public RecordListModel<ChannelSummary>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the WorkspaceController")

public:
    enum Role {
        ChannelIdRole = Qt::UserRole + 1, // "channelId": the community's id
        NameRole,                         // "name"
        OwnerIdRole,                      // "ownerId": the owner's user id
        LetterRole, // "letter": the first character of the name, upper-cased without locale
    };
    Q_ENUM(Role)

    using RecordListModel::RecordListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rail letter: the locale-independent upper case, so "i" gives "I" in every locale.
    static QString letterOf(const QString &name);

protected:
    QString key(const ChannelSummary &row) const override { return row.id; }
};

} // namespace zarimok
