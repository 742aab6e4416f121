#pragma once

#include "RecordListModel.h"
#include "Records.h"

#include <functional>

namespace zarimok {

class VoiceRosterModel;

// The text rooms or the voice rooms of the selected community, in the service's order.
class RoomListModel : public RecordListModel<Room>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the WorkspaceController")

public:
    enum Role {
        RoomIdRole = Qt::UserRole + 1, // "roomId"
        NameRole,                      // "name"
        KindRole,                      // "kind": "VOICE", or the text kind as the service sent it
        UnreadCountRole,               // "unreadCount": 0 when none
        RosterRole,    // "roster": the room's VoiceRosterModel (who is in it; empty for text rooms)
        MentionedRole, // "mentioned": the room holds a mention of the user he has not seen
    };
    Q_ENUM(Role)

    using RosterLookup = std::function<VoiceRosterModel *(const QString &roomId)>;

    // `roster` gives the roster model of a room id; it outlives this model.
    explicit RoomListModel(RosterLookup roster, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    static QHash<int, QByteArray> roles();

    // Tells `mentioned`; no room is mentioned while unset. Call refreshMentions() when its
    // answers change.
    void setMentionLookup(std::function<bool(const QString &roomId)> mentioned)
    {
        m_mentioned = std::move(mentioned);
    }
    void refreshMentions() { refreshAllRows(); }

protected:
    QString key(const Room &row) const override { return row.id; }

private:
    RosterLookup m_roster;
    std::function<bool(const QString &roomId)> m_mentioned;
};

} // namespace zarimok
