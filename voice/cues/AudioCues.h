#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// The cues and meme clips for the views: the same operations as the cue functions.
class AudioCues : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The meme clips in menu order, each a map with "id", "name" and "src".
    Q_PROPERTY(QVariantList memeClips READ memeClips CONSTANT)

public:
    using QObject::QObject;

    QVariantList memeClips() const;

    Q_INVOKABLE void primeAudioOutput();
    Q_INVOKABLE void playJoinCue();
    Q_INVOKABLE void playLeaveCue();
    Q_INVOKABLE void playMicCue(bool on);
    Q_INVOKABLE void playDeafenCue(bool deafened);
    // An output device id as QMediaDevices gives it; empty for the default.
    Q_INVOKABLE void playSpeakerTest(const QString &deviceId);
    Q_INVOKABLE void playMemeClip(const QString &id);
};

} // namespace zarimok
