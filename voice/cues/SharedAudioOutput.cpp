#include "SharedAudioOutput.h"

#include "ClipPlayers.h"
#include "audio/DeviceAudioOutput.h"

#include <QCoreApplication>
#include <QMediaDevices>

namespace zarimok {
namespace {

DeviceAudioOutput *s_shared = nullptr;

void releaseSharedOutput()
{
    delete s_shared;
    s_shared = nullptr;
}

} // namespace

DeviceAudioOutput *sharedAudioOutput()
{
    selectMediaBackend();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    if (!s_shared || s_shared->state() == DeviceAudioOutput::State::Closed) {
        if (!s_shared)
            qAddPostRoutine(releaseSharedOutput);
        delete s_shared;
        s_shared = new DeviceAudioOutput(device);
    }
    if (s_shared->state() == DeviceAudioOutput::State::Suspended)
        s_shared->resume();
    return s_shared;
}

void primeAudioOutput()
{
    sharedAudioOutput();
    // A join cue and meme clips follow a prime: their players open while the room connects.
    prepareClips();
}

} // namespace zarimok
