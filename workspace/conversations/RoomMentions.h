#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace zarimok {

class WorkspaceController;

// The rooms holding a message that mentions the user which he has not seen yet, in any of his
// communities. A room leaves the set once it is on screen; the text rooms' `mentioned` role
// reads the set.
class RoomMentions : public QObject
{
    Q_OBJECT

public:
    // Follows `workspace`'s selection; the workspace owns this object.
    explicit RoomMentions(WorkspaceController *workspace);

    bool contains(const QString &roomId) const { return m_roomIds.contains(roomId); }
    int count() const { return int(m_roomIds.size()); }

    // True when the room was not marked before.
    bool mark(const QString &roomId);
    void clear(const QString &roomId);

Q_SIGNALS:
    void changed();

private:
    WorkspaceController *const m_workspace;
    QSet<QString> m_roomIds;
};

} // namespace zarimok
