#pragma once

#include "share/DisplayCaptureBase.h"

#include <QTimer>
#include <vector>

namespace zarimok::test {

// A whole-screen capture with a plain grey picture and the system's sound exactly as the
// desktop captures record it (the default output, without this program's own sound).
class SystemSoundCapture : public DisplayCaptureBase
{
    Q_OBJECT

public:
    SystemSoundCapture();
    ~SystemSoundCapture() override;

    void start(const DisplayCaptureRequest &request) override;
    void stop() override;

private:
    QTimer m_pictures;
    std::vector<std::uint8_t> m_picture;
};

class SystemSoundCaptureFactory : public DisplayCaptureFactory
{
public:
    std::unique_ptr<DisplayCapture> createCapture() override
    {
        return std::make_unique<SystemSoundCapture>();
    }
};

} // namespace zarimok::test
