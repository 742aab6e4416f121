#pragma once

#include "MemberListModel.h"
#include "RoomListModel.h"

#include <QConcatenateTablesProxyModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// Two lists of one kind shown as one, the first group's rows first, each row telling its
// group, so that one lazily drawn view shows both groups under their headings.
class ListGroupsModel : public QConcatenateTablesProxyModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QAbstractItemModel *first READ first WRITE setFirst NOTIFY groupsChanged)
    Q_PROPERTY(QAbstractItemModel *second READ second WRITE setSecond NOTIFY groupsChanged)

public:
    // `roles` are the lists' roles; `firstGroupRole` names the role that is true in the first
    // group and is numbered after them.
    ListGroupsModel(QHash<int, QByteArray> roles, const QByteArray &firstGroupRole,
                    QObject *parent = nullptr);

    QAbstractItemModel *first() const { return m_first; }
    QAbstractItemModel *second() const { return m_second; }
    void setFirst(QAbstractItemModel *model);
    void setSecond(QAbstractItemModel *model);

    int firstGroupRole() const { return m_firstGroupRole; }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

Q_SIGNALS:
    void groupsChanged();

private:
    // Lists the groups again, in their order.
    void relist();

    QHash<int, QByteArray> m_roles;
    int m_firstGroupRole = 0;
    QPointer<QAbstractItemModel> m_first;
    QPointer<QAbstractItemModel> m_second;
};

// The online members (`first`) and then the offline ones (`second`); the role "online".
class MemberGroupsModel : public ListGroupsModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int OnlineRole = MemberListModel::InVoiceRole + 1;

    explicit MemberGroupsModel(QObject *parent = nullptr);
};

// The text rooms (`first`) and then the voice rooms (`second`); the role "textRoom".
class RoomGroupsModel : public ListGroupsModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int TextRoomRole = RoomListModel::MentionedRole + 1;

    explicit RoomGroupsModel(QObject *parent = nullptr);
};

} // namespace zarimok
