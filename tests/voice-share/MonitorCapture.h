#pragma once

#include "share/DisplayCapture.h"

#include <QTimer>
#include <atomic>
#include <vector>

class QAudioSource;
class QIODevice;

namespace zarimok::test {

// A whole-screen capture whose sound is what a PulseAudio capture device hears (a source
// remapped from a sink's monitor: the system's sound as a real capture takes it), with a
// plain grey picture. Sound and picture are delivered on the UI thread; the share's
// sources take them on any thread.
class MonitorCapture : public DisplayCapture
{
    Q_OBJECT

public:
    explicit MonitorCapture(QString deviceDescription)
        : m_device(std::move(deviceDescription))
    {
    }
    ~MonitorCapture() override;

    void setConsumer(DisplayCaptureConsumer *consumer) override { m_consumer.store(consumer); }
    void start(const DisplayCaptureRequest &request) override;
    void stop() override;
    bool hasVideo() const override { return true; }
    bool hasAudio() const override { return true; }
    DisplaySurface surface() const override { return DisplaySurface::Monitor; }

private:
    void readSound();
    void sendPicture();

    QString m_device;
    std::atomic<DisplayCaptureConsumer *> m_consumer{nullptr};
    QAudioSource *m_source = nullptr;
    QIODevice *m_io = nullptr;
    QTimer m_pictures;
    std::vector<std::uint8_t> m_picture;
};

class MonitorCaptureFactory : public DisplayCaptureFactory
{
public:
    explicit MonitorCaptureFactory(QString deviceDescription)
        : m_device(std::move(deviceDescription))
    {
    }
    std::unique_ptr<DisplayCapture> createCapture() override
    {
        return std::make_unique<MonitorCapture>(m_device);
    }

private:
    QString m_device;
};

} // namespace zarimok::test
