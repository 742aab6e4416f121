/*
 * Forwards calls from QML to the cue functions of the same names in the namespace, converting
 * arguments and results to types QML can handle and keeping no state of its own.
 */
#include "AudioCues.h"

#include "ClipPlayers.h"
#include "MemeClips.h"
#include "SharedAudioOutput.h"
#include "SpeakerTest.h"
#include "ToneCues.h"

#include <QVariantMap>

namespace zarimok {

QVariantList AudioCues::memeClips() const
{
    QVariantList list;
    // The property is CONSTANT, so bindings are never told of a change: the clip table has to stay
    // fixed.
    for (const MemeClip &clip : zarimok::memeClips()) {
        list.append(QVariantMap{{QStringLiteral("id"), clip.id},
                                {QStringLiteral("name"), clip.name},
                                {QStringLiteral("src"), clip.src}});
    }
    return list;
}

void AudioCues::primeAudioOutput()
{
    // The qualifier matters: unqualified, the name finds this member first and the call recurses
    // endlessly.
    zarimok::primeAudioOutput();
}
void AudioCues::playJoinCue()
{
    zarimok::playJoinCue();
}
void AudioCues::playLeaveCue()
{
    zarimok::playLeaveCue();
}
void AudioCues::playMicCue(bool on)
{
    zarimok::playMicCue(on);
}
void AudioCues::playDeafenCue(bool deafened)
{
    zarimok::playDeafenCue(deafened);
}
void AudioCues::playSpeakerTest(const QString &deviceId)
{
    // Qt's device ids are byte arrays, so the text goes back to bytes.
    zarimok::playSpeakerTest(deviceId.toUtf8());
}
void AudioCues::playMemeClip(const QString &id)
{
    zarimok::playMemeClip(id);
}

} // namespace zarimok
