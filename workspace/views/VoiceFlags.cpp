/*
 * Works out a roster entry's flags: the reported values come first, the first tile row with the
 * user's id replaces them, and speaking is derived last. The free function holds the whole rule
 * and keeps no state; the QML method only repacks its result as a map.
 */
#include "VoiceFlags.h"

#include <QAbstractItemModel>

namespace zarimok {

namespace {

int roleNamed(const QAbstractItemModel &model, const QByteArray &name)
{
    // Searches the role table by name; -1 means the model has no such role, and nothing here
    // reports that.
    return model.roleNames().key(name, -1);
}

} // namespace

RosterFlags rosterFlags(const QAbstractItemModel *tiles, const QStringList &speakingIds,
                        const QString &sessionRoomId, const QString &roomId, const QString &userId,
                        bool reportedMicOn, bool reportedDeafened)
{
    RosterFlags flags{reportedMicOn, reportedDeafened, false};
    if (tiles) {
        const int idRole = roleNamed(*tiles, "id");
        const int micRole = roleNamed(*tiles, "micOn");
        const int deafRole = roleNamed(*tiles, "deafened");
        for (int row = 0; row < tiles->rowCount(); ++row) {
            const QModelIndex index = tiles->index(row, 0);
            if (tiles->data(index, idRole).toString() != userId)
                continue;
            flags.micOn = tiles->data(index, micRole).toBool();
            flags.deafened = tiles->data(index, deafRole).toBool();
            break;
        }
    }
    // Must follow the tile loop, since it reads the final micOn: reported on but muted in the tile
    // gives false, even for a listed speaker. The empty check stops two empty room ids from
    // counting as a match.
    flags.speaking = !sessionRoomId.isEmpty() && sessionRoomId == roomId &&
                     speakingIds.contains(userId) && flags.micOn;
    return flags;
}

VoiceFlags::VoiceFlags(QObject *parent)
    : QObject(parent)
{
}

QVariantMap VoiceFlags::effective(QAbstractItemModel *tiles, const QStringList &speakingIds,
                                  const QString &sessionRoomId, const QString &roomId,
                                  const QString &userId, bool reportedMicOn,
                                  bool reportedDeafened) const
{
    const RosterFlags flags = rosterFlags(tiles, speakingIds, sessionRoomId, roomId, userId,
                                          reportedMicOn, reportedDeafened);
    return {{QStringLiteral("micOn"), flags.micOn},
            {QStringLiteral("deafened"), flags.deafened},
            {QStringLiteral("speaking"), flags.speaking}};
}

} // namespace zarimok
