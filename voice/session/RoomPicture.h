#pragma once

#include "media/MediaRoom.h"
#include "session/ParticipantTile.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <functional>

namespace zarimok {

// What the views see of a room, and the levels it is played at, computed from the room as
// it is at the moment of the call.

struct LocalFlags
{
    bool micOn = true;
    bool deafened = false;
};

// The local participant first (when the room has one), then the remote ones in the SDK's
// order. A remote participant is deafened while its last status message or its metadata
// says so.
QList<ParticipantTile> buildTiles(const MediaRoom &room, LocalFlags local,
                                  const QSet<QString> &remoteDeafened);

// The level stored under a volume key: its number, or 1 when there is none.
double storedLevel(const QJsonObject &volumes, const QString &key);

// Every remote audio track at the level `levelOf` gives for its volume key (the identity,
// or the "screen:" key for share sound). Local tracks are never touched.
void applyVolumes(const MediaRoom &room, const std::function<double(const QString &)> &levelOf);

// Remote screen shares are received at full size and quality.
void requestFullShareQuality(RemoteTrackPublication &publication);

} // namespace zarimok
