#include "SpeakerTest.h"

#include "ClipPlayers.h"
#include "ToneCues.h"
#include "audio/DeviceAudioOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcCues)

namespace zarimok {
namespace {

constexpr int kSpeakerTestLifetimeMs = 800;
// How often and how long a new output is watched until it plays.
constexpr int kWakeCheckMs = 5;
constexpr qint64 kWakeLimitMs = 5000;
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
    ++s_openOutputs;
    const auto release = [output] {
        delete output;
        --s_openOutputs;
    };
    // The notes and the output's lifetime start once the device plays: one that wakes
    // slowly would otherwise swallow the notes and be closed before it sounds.
    auto *waiting = new QTimer(QCoreApplication::instance());
    waiting->setInterval(kWakeCheckMs);
    QElapsedTimer since;
    since.start();
    QObject::connect(waiting, &QTimer::timeout, waiting, [waiting, output, release, since] {
        const DeviceAudioOutput::State state = output->state();
        if (state == DeviceAudioOutput::State::Starting && !since.hasExpired(kWakeLimitMs))
            return;
        waiting->deleteLater();
        if (state != DeviceAudioOutput::State::Running) {
            qCInfo(lcCues) << "speaker test output did not start:" << int(state);
            release();
            return;
        }
        scheduleSpeakerTestNotes(*output);
        QTimer::singleShot(kSpeakerTestLifetimeMs, QCoreApplication::instance(), release);
    });
    waiting->start();
}

int openSpeakerTestOutputs()
{
    return s_openOutputs;
}

} // namespace zarimok
