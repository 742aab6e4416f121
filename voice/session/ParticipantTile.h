#pragma once

#include "media/VideoFrameSource.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

namespace zarimok {

// What the session hands to `join` and shows as `session` while connected.
struct VoiceSessionInfo
{
    Q_GADGET
    Q_PROPERTY(QString roomId MEMBER roomId)
    Q_PROPERTY(QString roomLabel MEMBER roomLabel)
    Q_PROPERTY(QString channelName MEMBER channelName)

public:
    QString roomId;      // the voice room; the only field the session reads
    QString roomLabel;   // for display
    QString channelName; // for display

    friend bool operator==(const VoiceSessionInfo &, const VoiceSessionInfo &) = default;
};

// One participant of the current room as the stage draws it.
struct ParticipantTile
{
    QString id;   // the identity, which is the user's id
    QString name; // the identity when the participant has no name
    // A published, unmuted camera-like track and the screen share, or null.
    QPointer<VideoFrameSource> videoTrack;
    QPointer<VideoFrameSource> screenTrack;
    bool hasScreenAudio = false;
    bool local = false;
    bool micOn = false;
    bool deafened = false;
    // Kept from before the media connection went: drawn greyed until it is back.
    bool stale = false;

    friend bool operator==(const ParticipantTile &, const ParticipantTile &) = default;
};

// The volume key of a participant's screen-share sound.
inline QString shareVolumeKey(const QString &identity)
{
    return QStringLiteral("screen:") + identity;
}

} // namespace zarimok
