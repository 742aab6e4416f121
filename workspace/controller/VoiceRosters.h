#pragma once

#include "Records.h"

#include <QHash>
#include <QList>
#include <QObject>

namespace zarimok {

class VoiceRosterModel;

// Who is in which voice room, as the gateway reports it: one roster model per room id, made
// on first use and kept for the life of the workspace so that views may hold it.
class VoiceRosters : public QObject
{
    Q_OBJECT

public:
    explicit VoiceRosters(QObject *parent = nullptr);

    VoiceRosterModel *roster(const QString &roomId);
    // Whether the user is listed in any room.
    bool contains(const QString &userId) const;

    // A snapshot replaces every roster, keeping the list's order per room.
    void replaceAll(const QList<VoiceState> &states);
    // The user leaves every other room and goes to the end of this one's list.
    void join(const VoiceState &state);
    // The user leaves this room's list only.
    void leave(const VoiceState &state);
    // The user's entries in this room take the new flags; nobody is added.
    void update(const VoiceState &state);

Q_SIGNALS:
    // Someone was added to or removed from a roster.
    void membershipChanged();

private:
    static void removeUser(VoiceRosterModel *roster, const QString &userId);

    QHash<QString, VoiceRosterModel *> m_rosters;
};

} // namespace zarimok
