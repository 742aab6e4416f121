#pragma once

#include "MemberListModel.h"

#include <QConcatenateTablesProxyModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// The online members and then the offline ones as one list, each row telling its group, so
// that one lazily drawn view shows both groups under their headings.
class MemberGroupsModel : public QConcatenateTablesProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *online READ online WRITE setOnline NOTIFY groupsChanged)
    Q_PROPERTY(QAbstractItemModel *offline READ offline WRITE setOffline NOTIFY groupsChanged)

public:
    enum Role {
        OnlineRole = MemberListModel::InVoiceRole + 1, // "online": the row is in the online group
    };
    Q_ENUM(Role)

    using QConcatenateTablesProxyModel::QConcatenateTablesProxyModel;

    QAbstractItemModel *online() const { return m_online; }
    QAbstractItemModel *offline() const { return m_offline; }
    void setOnline(QAbstractItemModel *model);
    void setOffline(QAbstractItemModel *model);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void groupsChanged();

private:
    // Lists the groups again, online first.
    void relist();

    QPointer<QAbstractItemModel> m_online;
    QPointer<QAbstractItemModel> m_offline;
};

} // namespace zarimok
