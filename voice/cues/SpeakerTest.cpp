#include "CueState.h"
#include "Cues.h"
#include "ToneCues.h"
#include "audio/DeviceAudioOutput.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcCues)

namespace zarimok {
namespace {

constexpr int kSpeakerTestLifetimeMs = 800;
int s_openOutputs = 0;

QAudioDevice speakerTestDevice(const QByteArray &deviceId)
{
    if (!deviceId.isEmpty()) {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        for (const QAudioDevice &device : outputs) {
            if (device.id() == deviceId)
                return device;
        }
        qCInfo(lcCues) << "speaker test device not found, using the default:" << deviceId;
    }
    return QMediaDevices::defaultAudioOutput();
}

} // namespace

void playSpeakerTest(const QByteArray &deviceId)
{
    selectMediaBackend();
    const QAudioDevice device = speakerTestDevice(deviceId);
    if (device.isNull())
        return;
    // Its own output, so the test sounds on the chosen device and presses in
    // quick succession overlap.
    auto *output = new DeviceAudioOutput(device);
    scheduleSpeakerTestNotes(*output);
    ++s_openOutputs;
    QTimer::singleShot(kSpeakerTestLifetimeMs, QCoreApplication::instance(), [output] {
        delete output;
        --s_openOutputs;
    });
}

int openSpeakerTestOutputs()
{
    return s_openOutputs;
}

} // namespace zarimok
