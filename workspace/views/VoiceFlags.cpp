/*
 * Merges a reported voice state with the live tiles into the flags of one roster entry, and hands
 * them to QML as a map. The reported values are the start, the first tile with the user's id
 * replaces them, and speaking is worked out last.
 */
#include "VoiceFlags.h"

namespace zarimok {

RosterFlags rosterFlags(const QVariantList &tiles, const QStringList &speakingIds,
                        const QString &sessionRoomId, const QString &roomId,
                        const QString &userId, bool reportedMicOn, bool reportedDeafened)
{
    RosterFlags flags{reportedMicOn, reportedDeafened, false};
    for (const QVariant &value : tiles) {
        const QVariantMap tile = value.toMap();
        if (tile.value(QStringLiteral("id")).toString() != userId)
            continue;
        // A key the tile lacks falls back to microphone on and not deafened, not to the reported
        // values.
        flags.micOn = tile.value(QStringLiteral("micOn"), true).toBool();
        flags.deafened = tile.value(QStringLiteral("deafened"), false).toBool();
        break;
    }
    // Has to follow the loop: with reportedMicOn true but the tile's `micOn` false, a user in
    // `speakingIds` is not speaking. The empty check keeps two empty room ids from matching.
    flags.speaking = !sessionRoomId.isEmpty() && sessionRoomId == roomId
                     && speakingIds.contains(userId) && flags.micOn;
    return flags;
}

VoiceFlags::VoiceFlags(QObject *parent)
    : QObject(parent)
{
}

QVariantMap VoiceFlags::effective(const QVariantList &tiles, const QStringList &speakingIds,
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
