/*
 * Picks an audio device by comparing the id with the devices present at the moment of the call, so
 * an unplugged device gives way to the default.
 */
#include "AudioDeviceChoice.h"

#include <QMediaDevices>

namespace zarimok::livekit {

namespace {

QAudioDevice choose(const QList<QAudioDevice> &devices, const QAudioDevice &fallback,
                    const QString &id)
{
    if (!id.isEmpty()) {
        for (const QAudioDevice &device : devices) {
            // Qt's device ids are bytes, so they are decoded as UTF-8 to compare with the text id.
            if (QString::fromUtf8(device.id()) == id)
                return device;
        }
    }
    return fallback;
}

} // namespace

QAudioDevice chooseInput(const QString &id)
{
    return choose(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput(), id);
}

QAudioDevice chooseOutput(const QString &id)
{
    return choose(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput(), id);
}

} // namespace zarimok::livekit
