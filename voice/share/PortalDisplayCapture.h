#pragma once

#include "DisplayCaptureBase.h"

#include <QDBusConnection>

#include <memory>

namespace zarimok {

class PipeWireStream;
class PortalScreenCast;

// Screen or window capture through the desktop portal: the platform's own picker, the
// picture over PipeWire, and the system's sound from the default output's monitor (the
// portal carries no sound) whenever the request asks for it and the sound server has it.
class PortalDisplayCapture : public DisplayCaptureBase
{
    Q_OBJECT

public:
    explicit PortalDisplayCapture(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PortalDisplayCapture() override;

    void start(const DisplayCaptureRequest &request) override;
    void stop() override;

protected:
    void finish() override;

private:
    void streamReady(int pipeWireFd, quint32 nodeId, uint sourceType);
    void sourceEnded();

    QDBusConnection m_bus;
    DisplayCaptureRequest m_request;
    std::unique_ptr<PortalScreenCast> m_screenCast;
    std::unique_ptr<PipeWireStream> m_stream;
};

} // namespace zarimok
