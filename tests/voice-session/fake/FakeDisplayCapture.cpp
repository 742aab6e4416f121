/*
 * Lets a test answer the screen picker, and keeps a shared record and a QPointer for each capture,
 * so both can be read after the capture is gone.
 */
#include "FakeDisplayCapture.h"

namespace zarimok::test {

void FakeDisplayCapture::pick(bool video, bool audio, DisplaySurface surface)
{
    // Stored before started() is emitted, so a listener that asks at once gets the picked values.
    m_video = video;
    m_audio = audio;
    m_surface = surface;
    Q_EMIT started();
}

std::unique_ptr<DisplayCapture> FakeDisplayCaptureFactory::createCapture()
{
    records.push_back(std::make_shared<FakeDisplayCapture::Record>());
    auto capture = std::make_unique<FakeDisplayCapture>(records.back());
    captures.emplace_back(capture.get());
    return capture;
}

} // namespace zarimok::test
