#pragma once

#include "MicMeter.h"

#include <QByteArray>
#include <QObject>
#include <memory>

class QAudioSource;
class QIODevice;

namespace zarimok {

// The microphone test's own capture: opened on one device, metered, never played back.
class MicTest : public QObject
{
    Q_OBJECT

public:
    explicit MicTest(QObject *parent = nullptr);
    ~MicTest() override;

    // Stops a running capture and opens one on the input with this QMediaDevices id (the
    // system default when empty). False, with nothing left open, when it cannot.
    bool start(const QByteArray &deviceId);
    void stop();
    bool isRunning() const { return m_source != nullptr; }
    // The meter over the latest samples; 0 when stopped.
    double level() const;

Q_SIGNALS:
    // The capture broke down after it had started; it is already stopped.
    void failed();

private:
    void readAvailable();
    void checkState();

    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_input = nullptr;
    MicMeter m_meter;
    // Reused for every read, so the running test allocates nothing.
    QByteArray m_readBuffer;
};

// Opens the default microphone and closes it at once: false when that fails, which is
// how a missing permission or a missing microphone shows.
bool probeMicrophone();

} // namespace zarimok
