/*
 * Reads a media room into tiles and sets playback levels on it, holding no state of its own.
 * buildTiles() uses tileOf() for what local and remote participants have in common, then adds the
 * microphone and deafened flags from their different sources. applyVolumes() picks the volume key
 * of each track and leaves the level to its caller.
 */
#include "session/RoomPicture.h"

#include "session/VoiceStatus.h"

namespace zarimok {

namespace {

bool isLive(const TrackPublication &publication)
{
    return publication.hasTrack() && !publication.isMuted();
}

ParticipantTile tileOf(const Participant &participant)
{
    ParticipantTile tile;
    tile.id = participant.identity();
    tile.name = participant.name().isEmpty() ? tile.id : participant.name();
    for (const TrackPublication *publication : participant.trackPublications()) {
        if (!isLive(*publication))
            continue;
        if (publication->kind() == TrackKind::Video && publication->videoTrack()) {
            VideoFrameSource *frames = publication->videoTrack()->frameSource();
            // Any live video that is not the screen share counts as the camera; with several, the
            // last one listed wins.
            if (publication->source() == TrackSource::ScreenShare)
                tile.screenTrack = frames;
            else
                tile.videoTrack = frames;
        } else if (publication->kind() == TrackKind::Audio &&
                   publication->source() == TrackSource::ScreenShareAudio) {
            tile.hasScreenAudio = true;
        }
    }
    return tile;
}

} // namespace

double storedLevel(const QJsonObject &volumes, const QString &key)
{
    const QJsonValue level = volumes.value(key);
    // A level stored as text, such as "0.5", is not a number and gives 1.
    return level.isDouble() ? level.toDouble() : 1.0;
}

QList<ParticipantTile> buildTiles(const MediaRoom &room, LocalFlags local,
                                  const QSet<QString> &remoteDeafened)
{
    QList<ParticipantTile> tiles;
    if (const LocalParticipant *me = room.localParticipant()) {
        ParticipantTile tile = tileOf(*me);
        tile.local = true;
        // The local flags come from the caller, not from the room's publications.
        tile.micOn = local.micOn;
        tile.deafened = local.deafened;
        tiles.append(tile);
    }
    for (const RemoteParticipant *participant : room.remoteParticipants()) {
        ParticipantTile tile = tileOf(*participant);
        tile.micOn = participant->isMicrophoneEnabled();
        // Either source is enough, so a participant whose message was not received still shows as
        // deafened by the metadata.
        tile.deafened =
            remoteDeafened.contains(tile.id) || metadataDeafened(participant->metadata());
        tiles.append(tile);
    }
    return tiles;
}

void applyVolumes(const MediaRoom &room, const std::function<double(const QString &)> &levelOf)
{
    for (const RemoteParticipant *participant : room.remoteParticipants()) {
        for (RemoteTrackPublication *publication : participant->remoteTrackPublications()) {
            RemoteAudioTrack *track = publication->audioTrack();
            // Video, and audio without a track, has no level to set.
            if (!track)
                continue;
            // Voice and share sound are set apart: identity "u1" has the keys "u1" and
            // "screen:u1".
            const QString key = publication->source() == TrackSource::ScreenShareAudio
                                    ? shareVolumeKey(participant->identity())
                                    : participant->identity();
            track->setVolume(levelOf(key));
        }
    }
}

void requestFullShareQuality(RemoteTrackPublication &publication)
{
    publication.setVideoQuality(VideoQuality::High);
    publication.setVideoDimensions(QSize(1920, 1080));
}

} // namespace zarimok
