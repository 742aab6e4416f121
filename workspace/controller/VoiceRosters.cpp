/*
 * Turns voice reports into rosters: a snapshot rebuilds them all, while joins, leaves and flag
 * updates edit them in place. Rosters are emptied rather than deleted. replaceAll(), join() and
 * leave() end with membershipChanged; update() sends nothing, as it moves nobody.
 */
#include "VoiceRosters.h"

#include "VoiceRosterModel.h"

namespace zarimok {

VoiceRosters::VoiceRosters(QObject *parent)
    : QObject(parent)
{
}

VoiceRosterModel *VoiceRosters::roster(const QString &roomId)
{
    // A reference into the hash: a first lookup inserts a null entry, filled at once.
    VoiceRosterModel *&model = m_rosters[roomId];
    if (!model)
        model = new VoiceRosterModel(this);
    return model;
}

bool VoiceRosters::contains(const QString &userId) const
{
    for (const VoiceRosterModel *model : m_rosters) {
        if (model->contains(userId))
            return true;
    }
    return false;
}

void VoiceRosters::replaceAll(const QList<VoiceState> &states)
{
    QHash<QString, QList<VoiceState>> byRoom;
    for (const VoiceState &state : states)
        byRoom[state.channelId].append(state);
    // Rooms missing from the snapshot are emptied here, since the loop below visits only the rooms
    // it names.
    for (auto it = m_rosters.cbegin(); it != m_rosters.cend(); ++it) {
        if (!byRoom.contains(it.key()))
            it.value()->clear();
    }
    for (auto it = byRoom.cbegin(); it != byRoom.cend(); ++it)
        roster(it.key())->replaceAll(it.value());
    Q_EMIT membershipChanged();
}

void VoiceRosters::join(const VoiceState &state)
{
    for (VoiceRosterModel *model : std::as_const(m_rosters))
        removeUser(model, state.userId);
    roster(state.channelId)->appendUnique(state);
    Q_EMIT membershipChanged();
}

void VoiceRosters::leave(const VoiceState &state)
{
    removeUser(roster(state.channelId), state.userId);
    Q_EMIT membershipChanged();
}

void VoiceRosters::update(const VoiceState &state)
{
    VoiceRosterModel *model = roster(state.channelId);
    for (qsizetype row = 0; row < model->rowCount(); ++row) {
        if (model->at(row).userId == state.userId)
            model->replaceAt(row, state);
    }
}

void VoiceRosters::removeUser(VoiceRosterModel *roster, const QString &userId)
{
    // The row is looked up again after each removal, because removing shifts the later rows.
    for (qsizetype row = roster->indexOf(userId); row >= 0; row = roster->indexOf(userId))
        roster->removeAt(row);
}

} // namespace zarimok
